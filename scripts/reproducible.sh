#!/usr/bin/env bash
# Checks that a build repeats byte for byte: builds the amd64 Debian package, the web site's archive and the Windows
# zip twice from the commit checked out (uncommitted changes are not part of it), in two fresh clones under
# different paths, with different TZ, LANG, umask and home, and compares the two sets. A difference is shown with
# diffoscope's summary and fails the check (status 1). The dependency caches are shared by both builds.
#
# Usage: scripts/reproducible.sh [ARTEFACT...]   (default: deb web zip; scripts/release-build.sh names the others)
# TARNWICK_REPRODUCIBLE_KEEP=1 keeps the clones, builds and reports (they are kept anyway when the builds differ).
# TARNWICK_REPRODUCIBLE_REUSE="web zip" takes the first build of those artefacts from this checkout, as scripts/web.sh
# and scripts/windows.sh left them in build-web/ and build-windows/ (CI has just built them): only the second clone
# builds them again, compiling everything for real, and the two are compared as before. It needs a checkout without
# uncommitted changes, which would be in its artefacts but not in the clone's.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
# shellcheck source=lib/release.sh
source scripts/lib/release.sh

artefacts=("$@")
[ ${#artefacts[@]} -gt 0 ] || artefacts=(deb web zip)
started=$SECONDS

# The tools of the comparison; the builds install their own.
# shellcheck source=lib/packages.sh
source scripts/lib/packages.sh
mapfile -t missing < <(missing_packages diffoscope-minimal python3-libarchive-c python3-magic python3-debian git)
install_packages "${missing[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-reproducible.XXXXXX")
keep=${TARNWICK_REPRODUCIBLE_KEEP:-0}
finish() {
    if [ "$keep" = 1 ]; then
        echo "The clones, builds and reports are in $work"
    else
        rm -rf "$work"
    fi
}
trap finish EXIT

echo "Building ${artefacts[*]} of $(git log -1 --format='%h (%cd)' --date=iso-strict) twice, then comparing."
echo "On a quiet 2-core machine with the dependency caches filled this takes about 25 minutes: per build about 3 for"
echo "the Debian package, 4 for the web site and 5 for the Windows zip; empty caches add the libraries for the web and"
echo "for Windows once (about 5 and 15 minutes). A busy machine takes several times as long."
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "Note: the work tree has uncommitted changes, which are not part of the builds."
fi

# The artefacts that the first build takes from this checkout, and those it builds in a clone.
reused=()
first_artefacts=()
for artefact in "${artefacts[@]}"; do
    if [[ " ${TARNWICK_REPRODUCIBLE_REUSE:-} " == *" $artefact "* ]]; then
        reused+=("$artefact")
    else
        first_artefacts+=("$artefact")
    fi
done
if [ ${#reused[@]} -gt 0 ]; then
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "TARNWICK_REPRODUCIBLE_REUSE needs a checkout without uncommitted changes" >&2
        exit 2
    fi
    version=$(project_version)
    mkdir -p "$work/first/out"
    for artefact in "${reused[@]}"; do
        echo "=== first build of $artefact: this checkout's, $source_dir"
        case "$artefact" in
            web)
                [ -f build-web/site.json ] || { echo "build-web/ holds no site (scripts/web.sh)" >&2; exit 2; }
                SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) site_archive build-web \
                    "$work/first/out/tarnwick-$version-web.tar.gz" "tarnwick-$version-web"
                ;;
            zip)
                cp "build-windows/tarnwick-$version-win64.zip" "$work/first/out/"
                ;;
            *)
                echo "TARNWICK_REPRODUCIBLE_REUSE: $artefact cannot be taken from the checkout (web, zip)" >&2
                exit 2
                ;;
        esac
    done
fi
if [ ${#first_artefacts[@]} -gt 0 ]; then
    echo "=== first build: $work/first/tarnwick, umask 022, TZ=UTC, LANG=C.UTF-8"
    build_in_clone "$source_dir" "$work/first/tarnwick" "$work/first/out" "$work/first/build.log" 022 UTC C.UTF-8 \
        "${first_artefacts[@]}"
fi
echo "=== second build: $work/second/a/longer/path/tarnwick-again, umask 077, TZ=Pacific/Kiritimati, LANG=POSIX"
build_in_clone "$source_dir" "$work/second/a/longer/path/tarnwick-again" "$work/second/out" "$work/second/build.log" \
    077 Pacific/Kiritimati POSIX "${artefacts[@]}"

echo "=== comparison"
if compare_builds "$work/first/out" "$work/second/out" "$work/reports"; then
    echo "The two builds are the same, byte for byte ($((SECONDS - started)) s)."
else
    keep=1
    echo "The two builds differ ($((SECONDS - started)) s)." >&2
    exit 1
fi
