#!/usr/bin/env bash
# The Windows programs, cross-built on Debian: installs what is missing, builds SDL2 and SDL2_mixer for Windows
# from Debian's source packages (or takes them from the cache, scripts/deps.sh), builds the engine, the data kit and
# the tests with MinGW-w64, runs the tests under Wine, and writes the zip and the installer into build-windows/.
# TARNWICK_PACKAGES_ONLY=1 builds what the packages hold and packs them, without the tests (scripts/release-build.sh);
# TARNWICK_WINDOWS_PACKAGES names the packages then ("ZIP", "NSIS" or both, "ZIP;NSIS", the default).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
build_dir=$source_dir/build-windows
# shellcheck source=lib/build-env.sh
source scripts/lib/build-env.sh
jobs=$build_jobs
started=$SECONDS
packages_only=${TARNWICK_PACKAGES_ONLY:-0}
generators=${TARNWICK_WINDOWS_PACKAGES:-ZIP;NSIS}

step() { echo "=== $* ($(date -u +%H:%M:%S), $((SECONDS - started)) s)"; }

step "Debian packages"
bash scripts/setup.sh windows

step "Libraries for Windows"
prefixes=$(bash scripts/deps.sh windows)
TARNWICK_WINDOWS_PREFIXES=$(paste -s -d ';' <<<"$prefixes")
export TARNWICK_WINDOWS_PREFIXES

# One private Wine prefix for this run (the build runs the kit under Wine to write the sample data set); its Wine
# server stays up while the tests start one program after another.
wine_home=$(mktemp -d)
export WINEPREFIX=$wine_home/prefix
# shellcheck source=lib/wine-env.sh
source scripts/lib/wine-env.sh
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$wine_home"
}
trap cleanup EXIT
step "Wine prefix"
mkdir -p "$WINEPREFIX"
wineserver -p
bash scripts/wine-run.sh

if [ "$packages_only" = 1 ]; then
    step "Engine and data kit"
    cmake --preset windows -DTARNWICK_BUILD_TESTS=OFF >/dev/null
else
    step "Engine, data kit and tests"
    cmake --preset windows -DTARNWICK_BUILD_TESTS=ON >/dev/null
fi
nice -n 10 cmake --build --preset windows -j "$jobs"

if [ "$packages_only" != 1 ]; then
    step "Tests under Wine"
    ctest --preset windows -j "$jobs" --timeout 600
fi

step "Packages"
# Stripping stamps each program with the time unless SOURCE_DATE_EPOCH names one, and the packages take their files'
# times from it: the last commit's time makes the zip and the installer hold the same bytes, and a package made
# again from the same commit the same package.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH
rm -f "$build_dir"/tarnwick-*-win64.zip "$build_dir"/tarnwick-*-win64.exe
(cd "$build_dir" && cpack -G "$generators" >/dev/null)
ls -l "$build_dir"/tarnwick-*-win64.*
version=$(cd "$source_dir" && source scripts/lib/release.sh && project_version)
zip=$build_dir/tarnwick-$version-win64.zip
installer=$build_dir/tarnwick-$version-win64.exe
if [ "$packages_only" = 1 ]; then
    step "Done"
    exit 0
fi
# The same files as the next version, which the installer test installs over this one.
next_version=${version%.*}.$((${version##*.} + 1))
(cd "$build_dir" && cpack -G NSIS -R "$next_version" -B "$build_dir/next-version" >/dev/null)
next_installer="$build_dir/next-version/tarnwick-$next_version-win64.exe"
[ -f "$next_installer" ]

step "Import tables of the zip's programs and DLLs"
# Each may import only DLLs that travel in the zip and DLLs that every Windows has.
system_dlls="kernel32 user32 gdi32 msvcrt advapi32 shell32 ole32 oleaut32 imm32 winmm version setupapi cfgmgr32 \
    shlwapi dinput8 dxgi d3d9 d3d11 d3d12 dwmapi hid ws2_32 uxtheme comdlg32 rpcrt4 dsound"
unpacked=$wine_home/zip
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$build_dir/tarnwick-"*"-win64.zip")
shipped=$(cd "$unpacked" && ls -- *.dll | tr '[:upper:]' '[:lower:]')
import_failure=0
for binary in "$unpacked"/*.exe "$unpacked"/*.dll; do
    imports=$(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }')
    echo "$(basename "$binary"): $(echo $imports)"
    for dll in $imports; do
        name=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
        if ! grep -qx "$name" <<<"$shipped" && ! grep -qw "${name%.dll}" <<<"$system_dlls"; then
            echo "  $(basename "$binary") imports $dll, which is neither in the zip nor part of Windows" >&2
            import_failure=1
        fi
    done
done
[ "$import_failure" = 0 ]

step "The zip's README.txt"
# The player's notes of docs/windows.md under the version, every line ended as Windows ends them, and none of the
# page's build notes.
readme=$unpacked/README.txt
[ "$(head -n 1 "$readme")" = "tarnwick $version on Windows"$'\r' ]
if grep -q $'[^\r]$' "$readme" || grep -qx '' "$readme"; then
    echo "README.txt has a line that does not end in CR LF" >&2
    exit 1
fi
grep -q 'Program Files' "$readme"
if grep -q '^## ' "$readme"; then
    echo "README.txt holds the build notes of docs/windows.md" >&2
    exit 1
fi

step "End to end under Wine"
# The Linux program draws the reference frame; the README's build makes it, or it is built here.
if [ ! -x build/tarnwick ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target tarnwick
fi
bash scripts/windows-e2e.sh "$zip" build/tarnwick

step "The installer under Wine: install, Start menu, upgrade, uninstall and its pages"
# The installer is a 64-bit program (NSIS's amd64-unicode stubs), which Wine's 64-bit loader runs on any kernel.
bash scripts/windows-installer-e2e.sh "$zip" "$installer" "$next_installer" build/tarnwick

step "Done"
