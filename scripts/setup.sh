#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need, when they are missing.
# With the argument "play", only those that the engine, the data kit and the sample data set need (scripts/run.sh);
# with "windows", also those of the Windows cross build (scripts/windows.sh).
set -euo pipefail

# What the engine, the data kit and its sample data set are built from: the compiler, CMake and Ninja, SDL2,
# SDL2_mixer, zlib and Highway, and the kit's FreeType, libpng and DejaVu fonts.
play_packages=(
    cmake g++ ninja-build pkg-config
    libsdl2-dev libsdl2-mixer-dev zlib1g-dev libhwy-dev
    libfreetype-dev libpng-dev fonts-dejavu-core
)
# The tests, the benchmarks and the checks of the packages besides.
# ccache keeps compiled objects between build folders and runs (CMakeLists.txt uses it when it is installed).
# desktop-file-utils, appstream, dpkg-dev, man-db and lintian check the installed desktop files, make the Debian
# package (dpkg-shlibdeps), render the manual pages and judge the package in the packaging tests.
# openbox is the window manager of the window tests: full screen only takes effect on X through one.
# gettext's msgfmt compiles the translation catalogues that the tests load.
# libclang-rt-dev holds libFuzzer and clang's sanitizer runtimes: clang only recommends it, and recommended
# packages are not installed here.
packages=(
    "${play_packages[@]}"
    make ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick openbox
    gettext
    clang libclang-rt-dev
    desktop-file-utils appstream dpkg-dev man-db lintian
)
if [ "${1:-}" = play ]; then
    packages=("${play_packages[@]}")
fi

# The Windows build: MinGW-w64 (x86-64, POSIX threads) with its zlib (dpkg-dev, above, unpacks the source
# packages of the libraries), Wine to run the tests, NSIS for the installer, and the locales' sources (the
# code-page tests make locales of their own). Every Windows program of the build, the installer included (NSIS's
# amd64-unicode stubs), is a 64-bit one: Wine's 64-bit half runs them all, and no i386 package is needed.
if [ "${1:-}" = windows ]; then
    packages+=(
        g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
        wine wine64 nsis locales
    )
fi

# shellcheck source=lib/packages.sh
source "$(dirname "$0")/lib/packages.sh"
mapfile -t missing < <(missing_packages "${packages[@]}")
install_packages "${missing[@]}"
