# Cross build for 64-bit ARM Linux with Debian's aarch64 compilers, against Debian's arm64 packages installed beside
# the machine's own through multiarch (scripts/arm64.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TARNWICK_ARM64_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TARNWICK_ARM64_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TARNWICK_ARM64_TRIPLET}-g++)

# Multiarch: arm64 libraries and their CMake and pkg-config files live in /usr/lib/aarch64-linux-gnu, headers in
# /usr/include beside the machine's own. The root stays /, searched only through the arm64 directory.
set(CMAKE_LIBRARY_ARCHITECTURE ${TARNWICK_ARM64_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the arm64 files, and those of the prefixes named in CMAKE_PREFIX_PATH (SDL2_mixer's
# development files, scripts/arm64.sh).
set(TARNWICK_ARM64_PKG_CONFIG_DIRS /usr/lib/${TARNWICK_ARM64_TRIPLET}/pkgconfig /usr/share/pkgconfig)
foreach(prefix ${CMAKE_PREFIX_PATH})
    list(PREPEND TARNWICK_ARM64_PKG_CONFIG_DIRS ${prefix}/lib/${TARNWICK_ARM64_TRIPLET}/pkgconfig)
endforeach()
list(JOIN TARNWICK_ARM64_PKG_CONFIG_DIRS ":" TARNWICK_ARM64_PKG_CONFIG_LIBDIR)
# CMake reads this file more than once on the first configuration, not always with CMAKE_PREFIX_PATH set: a reading
# without it must not take away the prefixes' directories that an earlier one gave.
if(CMAKE_PREFIX_PATH OR NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
    set(ENV{PKG_CONFIG_LIBDIR} "${TARNWICK_ARM64_PKG_CONFIG_LIBDIR}")
endif()
set(ENV{PKG_CONFIG_PATH} "")

# The programs find their arm64 libraries in the multiarch directory, when the tests run them under qemu-user as
# once installed, so they get no run path. A build-tree run path would name the folder of SDL2_mixer's unpacked
# development files, and installing only blanks that entry: the clone's path would stay among the package's bytes.
set(CMAKE_SKIP_BUILD_RPATH ON)
