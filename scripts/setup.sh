#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need, when they are missing.
# With the argument "windows", also those of the Windows cross build (scripts/windows.sh).
set -euo pipefail

# desktop-file-utils, appstream, dpkg-dev, man-db and lintian check the installed desktop files, make the Debian
# package (dpkg-shlibdeps), render the manual pages and judge the package in the packaging tests.
# openbox is the window manager of the window tests: full screen only takes effect on X through one.
# gettext's msgfmt compiles the translation catalogues that the tests load.
# libclang-rt-dev holds libFuzzer and clang's sanitizer runtimes: clang only recommends it, and recommended
# packages are not installed here.
packages=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-mixer-dev zlib1g-dev libhwy-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev libpng-dev fonts-dejavu-core
    xvfb xauth xdotool imagemagick openbox
    gettext
    clang libclang-rt-dev
    desktop-file-utils appstream dpkg-dev man-db lintian
)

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
