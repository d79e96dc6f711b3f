#!/usr/bin/env bash
# The 64-bit ARM Linux build, cross-built on Debian: installs what is missing (Debian's aarch64 compilers, qemu-user
# and Debian's own arm64 libraries beside the machine's through multiarch), builds the engine, the data kit and the
# tests into build-arm64/, runs the tests under qemu-user, shows the menu of the arm64 program under qemu in a window
# (Xvfb and openbox) and compares it with the x86-64 program's, and writes and checks tarnwick_<version>_arm64.deb.
# TARNWICK_PACKAGES_ONLY=1 builds what the package holds and writes and checks the package, without the tests and
# the menu (scripts/release-build.sh).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
build_dir=$source_dir/build-arm64
# shellcheck source=lib/build-env.sh
source scripts/lib/build-env.sh
jobs=$build_jobs
started=$SECONDS
triplet=aarch64-linux-gnu

step() { echo "=== arm64: $* ($(date -u +%H:%M:%S), $((SECONDS - started)) s)"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

step "Debian packages"
bash scripts/setup.sh
# The arm64 packages: the libraries the engine, the data kit and the tests link, as Debian builds them for arm64.
# SDL2_mixer's development package cannot be installed for arm64 beside the machine's own development packages (its
# FluidSynth chain wants libjack-jackd2-dev:arm64, which conflicts with them): only its runtime library is
# installed, and its headers and pkg-config file come from the development package unpacked below.
arm64_packages=(
    libsdl2-dev:arm64 libsdl2-mixer-2.0-0:arm64 zlib1g-dev:arm64 libhwy-dev:arm64 libx11-dev:arm64
    libfreetype-dev:arm64 libpng-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)
build_packages=(g++-aarch64-linux-gnu qemu-user lintian x11-utils)
missing=()
for package in "${build_packages[@]}" "${arm64_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        as_root dpkg --add-architecture arm64
    fi
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

step "SDL2_mixer's development files for arm64"
# The development package of exactly the installed runtime library's version, unpacked into build-arm64/ (never
# installed): its header and pkg-config file, with the linker's name for the library pointing at the installed one.
mixer_version=$(dpkg-query -W -f='${Version}' libsdl2-mixer-2.0-0:arm64)
mixer_root=$build_dir/sdl2-mixer-dev
mixer_prefix=$mixer_root/usr
mixer_stamp="$mixer_version unpacked by the script of $(sha1sum <"$0" | cut -c1-12)"
if [ "$(cat "$mixer_root/.complete" 2>/dev/null)" != "$mixer_stamp" ]; then
    rm -rf "$mixer_root"
    mkdir -p "$mixer_root/download"
    # apt's unprivileged download user must be able to write there.
    chmod 777 "$mixer_root/download"
    (cd "$mixer_root/download" && apt-get download -qq "libsdl2-mixer-dev:arm64=$mixer_version" 2>&1 |
        grep -v "Download is performed unsandboxed" >&2 || true)
    deb=$(ls "$mixer_root"/download/libsdl2-mixer-dev_*_arm64.deb)
    dpkg-deb -x "$deb" "$mixer_root"
    rm -rf "$mixer_root/download" "$mixer_prefix/share" "$mixer_prefix/lib/$triplet/cmake" \
        "$mixer_prefix/lib/$triplet/libSDL2_mixer.a"
    for link in libSDL2_mixer.so libSDL2_mixer-2.0.so; do
        ln -sfn "/usr/lib/$triplet/libSDL2_mixer-2.0.so.0" "$mixer_prefix/lib/$triplet/$link"
    done
    # Requires.private names the decoders' development packages, needed only to link the static library.
    sed -i -e "s|^prefix=.*|prefix=$mixer_prefix|" -e "/^Requires.private:/d" \
        "$mixer_prefix/lib/$triplet/pkgconfig/SDL2_mixer.pc"
    echo "$mixer_stamp" >"$mixer_root/.complete"
fi

packages_only=${TARNWICK_PACKAGES_ONLY:-0}
if [ "$packages_only" = 1 ]; then
    step "Engine and data kit"
    cmake --preset arm64 -DTARNWICK_BUILD_TESTS=OFF >/dev/null
else
    step "Engine, data kit and tests"
    cmake --preset arm64 -DTARNWICK_BUILD_TESTS=ON >/dev/null
fi
nice -n 10 cmake --build --preset arm64 -j "$jobs"

if [ "$packages_only" != 1 ]; then
    step "Tests under qemu-user"
    # Left out: qemu-user accepts madvise(MADV_POPULATE_WRITE) and does nothing, so no page becomes present.
    ctest --preset arm64 -j "$jobs" --timeout 900 -E '^SystemMemory\.LargeBlockPagesArePresentBeforeTheFirstWrite$'
fi

step "Package"
# The package takes its files' times from SOURCE_DATE_EPOCH: the last commit's, unless the caller names one.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH
rm -f "$build_dir"/tarnwick_*_arm64.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/tarnwick_*_arm64.deb)
bash scripts/arm64-package-check.sh "$package"
if [ "$packages_only" = 1 ]; then
    step "Done"
    exit 0
fi

step "The menu under qemu-user, against the x86-64 program's"
# The x86-64 program draws the reference frame; the README's build makes it, or it is built here.
if [ ! -x build/tarnwick ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target tarnwick
fi
bash scripts/arm64-e2e.sh "$build_dir/tarnwick" "$build_dir/sample" build/tarnwick

step "Done"
