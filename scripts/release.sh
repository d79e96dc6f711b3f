#!/usr/bin/env bash
# Makes the release of the version in this checkout: every artefact, its release notes and SHA256SUMS, into
# release/VERSION/. It builds the committed tree in a fresh clone (release/.work/), so a work tree with uncommitted
# changes or files git does not know is refused: a release is always the bytes of one commit. Every file's time is
# the last commit's (SOURCE_DATE_EPOCH), so anyone who builds the same commit gets the same files.
#
# Usage: scripts/release.sh [--check]
#   --check  builds everything a second time, in another clone under another path with another TZ, LANG, umask and
#            home, and fails unless both builds give the same bytes (diffoscope shows any difference).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
# shellcheck source=lib/release.sh
source scripts/lib/release.sh

check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    *)
        echo "usage: $0 [--check]" >&2
        exit 2
        ;;
esac

if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    echo "release: the work tree has changes that are not committed; commit or remove them first:" >&2
    git status --short >&2
    exit 1
fi

version=$(project_version)
notes=$(release_notes "$version" NEWS.md) || {
    echo "release: NEWS.md has no section \"## $version (YYYY-MM-DD)\"" >&2
    exit 1
}

artefacts=(source deb web zip installer arm64)
release_dir=$source_dir/release/$version
work=$source_dir/release/.work
started=$SECONDS

cat <<EOF
Release $version of $(git log -1 --format='%h (%cd)' --date=iso-strict) into release/$version/:
  tarnwick-$version.tar.gz         the source (git archive)
  tarnwick_${version}_amd64.deb     Debian package, amd64
  tarnwick-$version-web.tar.gz     the web site
  tarnwick-$version-win64.zip      Windows zip
  tarnwick-$version-win64.exe      Windows installer
  tarnwick_${version}_arm64.deb     Debian package, arm64
  tarnwick-$version-notes.md       the release notes, from NEWS.md
  SHA256SUMS
On a quiet 2-core machine with the dependency caches filled this takes about 20 minutes (about 3 for the amd64
package, 4 for the site, 5 for the Windows packages and 8 for the arm64 package); empty caches add the libraries for
the web and for Windows once (about 5 and 15 minutes). A busy machine takes several times as long.
EOF
[ "$check" = 1 ] && echo "--check builds all of it twice: about twice as long."

rm -rf "$work" "$release_dir"
mkdir -p "$work"

echo "=== build: $work/first/tarnwick"
build_in_clone "$source_dir" "$work/first/tarnwick" "$work/first/out" "$work/first/build.log" 022 UTC C.UTF-8 \
    "${artefacts[@]}"
printf '%s\n' "$notes" >"$work/first/out/tarnwick-$version-notes.md"

if [ "$check" = 1 ]; then
    echo "=== second build: $work/second/elsewhere/tarnwick-$version, umask 077, TZ=Pacific/Kiritimati, LANG=POSIX"
    build_in_clone "$source_dir" "$work/second/elsewhere/tarnwick-$version" "$work/second/out" \
        "$work/second/build.log" 077 Pacific/Kiritimati POSIX "${artefacts[@]}"
    printf '%s\n' "$notes" >"$work/second/out/tarnwick-$version-notes.md"
    echo "=== comparison"
    if ! compare_builds "$work/first/out" "$work/second/out" "$work/reports"; then
        echo "release: the two builds differ; the clones and reports are in $work" >&2
        exit 1
    fi
fi

mkdir -p "$(dirname "$release_dir")"
mv "$work/first/out" "$release_dir"
(cd "$release_dir" && write_checksums)
rm -rf "$work"
echo "=== release $version in $release_dir ($((SECONDS - started)) s):"
(cd "$release_dir" && ls -l && cat SHA256SUMS)
