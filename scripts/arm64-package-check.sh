#!/usr/bin/env bash
# Checks the arm64 Debian package that scripts/arm64.sh writes: its name and control fields, the package of every
# library its programs ask for among its Depends, the installed files and their processor, and lintian, which must
# report nothing at all.
# Usage: scripts/arm64-package-check.sh PACKAGE.deb
set -euo pipefail

package=$(realpath "$1")
triplet=aarch64-linux-gnu
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
failed=0
fail() {
    echo "arm64 package: $*" >&2
    failed=1
}

field() { dpkg-deb --field "$package" "$1"; }
version=$(field Version)
[ "$(basename "$package")" = "tarnwick_${version}_arm64.deb" ] || fail "named $(basename "$package")"
[ "$(field Package)" = tarnwick ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = arm64 ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
# The package names in Depends, alternatives included, without their versions.
depends_names=$(sed -e 's/([^)]*)//g' -e 's/|/,/g' <<<"$depends" | tr ',' '\n' | awk 'NF { print $1 }')
echo "Package: $(field Package), Version: $version, Architecture: $(field Architecture)," \
    "Installed-Size: $(field Installed-Size) KiB, file: $(stat -c %s "$package") bytes"
echo "Depends: $depends"

dpkg-deb --contents "$package" >"$work_dir/contents"
for file in ./usr/games/tarnwick ./usr/games/q7r-kit ./usr/games/tarnwick-sample \
    ./usr/share/games/tarnwick/sample/data/valdmoor.q7r ./usr/share/games/tarnwick/sample/data/music.q7r \
    ./usr/share/applications/org.tarnwick.tarnwick.desktop ./usr/share/metainfo/org.tarnwick.tarnwick.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/org.tarnwick.tarnwick.png ./usr/share/man/man6/tarnwick.6.gz \
    ./usr/share/man/man6/tarnwick-sample.6.gz ./usr/share/doc/tarnwick/copyright \
    ./usr/share/doc/tarnwick/changelog.gz; do
    awk '{ print $6 }' "$work_dir/contents" | grep -qx -- "$file" || fail "$file is not in the package"
done

# Every program is an AArch64 program; every library it asks the dynamic loader for belongs to an installed arm64
# package that Depends names.
dpkg-deb -x "$package" "$work_dir/root"
for program in "$work_dir/root/usr/games/tarnwick" "$work_dir/root/usr/games/q7r-kit"; do
    machine=$(readelf --file-header "$program" | awk -F: '/Machine:/ { gsub(/^[ \t]+/, "", $2); print $2 }')
    [ "$machine" = AArch64 ] || fail "$(basename "$program") is built for $machine"
    for library in $(readelf --dynamic "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        owner=$({ dpkg-query --search "/usr/lib/$triplet/$library" "/lib/$triplet/$library" "/lib/$library" \
            2>/dev/null || true; } | sed -n 's/^\([^:]*\):arm64: .*/\1/p' | head -n 1)
        if [ -z "$owner" ]; then
            fail "no installed arm64 package holds $library, which $(basename "$program") needs"
        elif ! grep -qxF "$owner" <<<"$depends_names"; then
            fail "$owner (for $library) is not in Depends"
        fi
    done
done

# lintian: no tag at all, of any level (errors, warnings, information, pedantic and experimental tags), and none
# excused by an override; the same as the amd64 package's test (tests/packaging/debian_package_test.cpp).
status=0
lintian --display-info --pedantic --display-experimental --no-override \
    --fail-on error,warning,info,pedantic,experimental "$package" >"$work_dir/lintian" 2>&1 || status=$?
# Anything but the warning that it runs as root fails: a tag, or lintian not reading the package.
said=$(grep -v -x -e "running with root privileges is not recommended!" "$work_dir/lintian" || true)
[ "$status" = 0 ] && [ -z "$said" ] || fail "lintian (status $status): $said"
echo "lintian: no tag"

[ "$failed" = 0 ] || exit 1
echo "the arm64 package is sound: control fields, contents, the AArch64 programs' libraries in Depends, lintian"
