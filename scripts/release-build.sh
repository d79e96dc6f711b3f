#!/usr/bin/env bash
# Builds the named artefacts of the checkout it lies in into OUT_DIR, with the platforms' own scripts in their
# packages-only mode (TARNWICK_PACKAGES_ONLY=1: what the packages hold, no tests). scripts/release.sh and
# scripts/reproducible.sh run it in fresh clones; it takes the time of every file from the last commit.
#
# Usage: scripts/release-build.sh OUT_DIR ARTEFACT...
#   source    tarnwick-VERSION.tar.gz       the committed tree (git archive), the data kit that draws the sample set
#   deb       tarnwick_VERSION_amd64.deb    the machine's own Debian package (on amd64)
#   web       tarnwick-VERSION-web.tar.gz   the site: every file of its site.json, their compressed forms, serve.mjs
#   zip       tarnwick-VERSION-win64.zip
#   installer tarnwick-VERSION-win64.exe
#   arm64     tarnwick_VERSION_arm64.deb
set -euo pipefail

# Packages as dpkg-buildpackage makes them, under umask 022: cpack's Debian packages give their ar members the
# permissions that the build's umask leaves (0600 under 077, for instance).
umask 022
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
# shellcheck source=lib/release.sh
source scripts/lib/release.sh
# shellcheck source=lib/build-env.sh
source scripts/lib/build-env.sh

[ $# -ge 2 ] || {
    echo "usage: $0 OUT_DIR ARTEFACT... (source deb web zip installer arm64)" >&2
    exit 2
}
out_dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift

# Builds that an earlier configuration or a developer's options could change are not taken: the script starts from
# a checkout without build folders (packages-only configurations leave the tests out, which a later test run of the
# same folders would not expect).
if compgen -G "build*" >/dev/null; then
    echo "release-build: $source_dir has build folders already; run it in a fresh clone (scripts/release.sh does)" >&2
    exit 1
fi
version=$(project_version)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TARNWICK_PACKAGES_ONLY=1 TARNWICK_WEB_SKIP_TESTS=1
# Every file compiled for real: no object comes from the compiler cache, which a release must not trust.
export CCACHE_DISABLE=1

build_source() {
    git archive --format=tar --prefix="tarnwick-$version/" HEAD | gzip -9n >"$out_dir/tarnwick-$version.tar.gz"
}

build_deb() {
    bash scripts/setup.sh
    cmake --preset default -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF >/dev/null
    nice -n 10 cmake --build build -j "$build_jobs"
    (cd build && cpack -G DEB >/dev/null)
    cp "build/tarnwick_${version}_$(dpkg --print-architecture).deb" "$out_dir/"
}

build_web() {
    bash scripts/web.sh
    site_archive build-web "$out_dir/tarnwick-$version-web.tar.gz" "tarnwick-$version-web"
}

windows_packages=""
build_windows() {
    TARNWICK_WINDOWS_PACKAGES=$windows_packages bash scripts/windows.sh
}

build_arm64() {
    bash scripts/arm64.sh
    cp "build-arm64/tarnwick_${version}_arm64.deb" "$out_dir/"
}

for artefact in "$@"; do
    case "$artefact" in
        source | deb | web | arm64) ;;
        zip) windows_packages+="${windows_packages:+;}ZIP" ;;
        installer) windows_packages+="${windows_packages:+;}NSIS" ;;
        *)
            echo "release-build: no artefact named $artefact" >&2
            exit 2
            ;;
    esac
done

started=$SECONDS
windows_done=0
for artefact in "$@"; do
    echo "=== release: $artefact (version $version, $(date -u +%H:%M:%S), $((SECONDS - started)) s so far)"
    case "$artefact" in
        source) build_source ;;
        deb) build_deb ;;
        web) build_web ;;
        arm64) build_arm64 ;;
        zip | installer)
            if [ "$windows_done" = 0 ]; then
                build_windows
                windows_done=1
            fi
            [ "$artefact" = zip ] && cp "build-windows/tarnwick-$version-win64.zip" "$out_dir/"
            [ "$artefact" = installer ] && cp "build-windows/tarnwick-$version-win64.exe" "$out_dir/"
            ;;
    esac
done
echo "=== release: built $* in $((SECONDS - started)) s"
