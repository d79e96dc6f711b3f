#!/usr/bin/env bash
# Builds the third-party libraries that a target platform lacks from Debian's own source packages and caches them:
#   ${TARNWICK_DEPS_CACHE:-$HOME/.cache/tarnwick-deps}/<target>/<package>-<version>/   (an install prefix each)
# Usage: bash scripts/deps.sh TARGET      TARGET: web
# A package whose prefix holds the stamp file ".complete" is not built again. Sources come through `apt-get source`
# with a private apt configuration (deb-src entries of the machine's own Debian suite), so the system's apt setup is
# left untouched.
set -euo pipefail

target=${1:?usage: deps.sh TARGET}
cache_root=${TARNWICK_DEPS_CACHE:-$HOME/.cache/tarnwick-deps}
target_dir="$cache_root/$target"
apt_dir="$cache_root/apt"
jobs=${TARNWICK_DEPS_JOBS:-2}

# Debian source package, its version, and the name and version of the install prefix.
SDL2_SOURCE=libsdl2
SDL2_SOURCE_VERSION=2.26.5+dfsg-1
SDL2_PREFIX_NAME=SDL2-2.26.5
MIXER_SOURCE=libsdl2-mixer
MIXER_SOURCE_VERSION=2.6.2+dfsg-2
MIXER_PREFIX_NAME=SDL2_mixer-2.6.2
ZLIB_SOURCE=zlib
ZLIB_SOURCE_VERSION=1:1.2.13.dfsg-1
ZLIB_PREFIX_NAME=zlib-1.2.13

log() { echo "deps($target): $*" >&2; }

# A private apt configuration that knows the deb-src entries of the running suite.
apt_private() {
    local suite
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    if [ ! -s "$apt_dir/sources.list" ]; then
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
            >"$apt_dir/sources.list"
    fi
    APT_OPTIONS=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
    if ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
        log "reading Debian's source index"
        apt-get "${APT_OPTIONS[@]}" update >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; return 1; }
    fi
}

# Fetches and unpacks a source package (Debian's patches applied) into DIR, once.
fetch_source() {
    local package=$1 version=$2 dir=$3
    if [ -f "$dir/.unpacked" ]; then
        return 0
    fi
    apt_private
    local download="$target_dir/src/download-$package"
    rm -rf "$download" "$dir"
    mkdir -p "$download"
    log "fetching $package $version"
    (cd "$download" && apt-get "${APT_OPTIONS[@]}" source --download-only "$package=$version" >fetch.log 2>&1) ||
        { cat "$download/fetch.log" >&2; return 1; }
    dpkg-source -x "$download"/*.dsc "$dir" >"$download/unpack.log" 2>&1 || { cat "$download/unpack.log" >&2; return 1; }
    touch "$dir/.unpacked"
}

# Runs a build step quietly, showing its output only when it fails.
quietly() {
    local logfile=$1
    shift
    "$@" >"$logfile" 2>&1 || { tail -n 60 "$logfile" >&2; return 1; }
}

build_web() {
    command -v emcmake >/dev/null || { echo "emscripten is missing (apt-get install emscripten)" >&2; return 1; }
    # Debian's emscripten tools look for their node modules there when the machine's node is not Debian's.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    local flags="-pthread -O2"

    local zlib_prefix="$target_dir/$ZLIB_PREFIX_NAME"
    if [ ! -f "$zlib_prefix/.complete" ]; then
        local src="$target_dir/src/zlib"
        fetch_source "$ZLIB_SOURCE" "$ZLIB_SOURCE_VERSION" "$src"
        log "building zlib"
        rm -rf "$src/build-web" "$zlib_prefix"
        mkdir -p "$src/build-web" "$zlib_prefix/lib" "$zlib_prefix/include"
        # zlib's own makefiles build the shared library too; the static library needs only its C files.
        local objects=()
        for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
            trees uncompr zutil; do
            quietly "$src/build-web/$file.log" emcc $flags -DZ_HAVE_UNISTD_H -c "$src/$file.c" -o "$src/build-web/$file.o"
            objects+=("$src/build-web/$file.o")
        done
        quietly "$src/build-web/ar.log" emar rcs "$zlib_prefix/lib/libz.a" "${objects[@]}"
        cp "$src/zlib.h" "$src/zconf.h" "$zlib_prefix/include/"
        touch "$zlib_prefix/.complete"
    fi

    local sdl_prefix="$target_dir/$SDL2_PREFIX_NAME"
    if [ ! -f "$sdl_prefix/.complete" ]; then
        local src="$target_dir/src/sdl2"
        fetch_source "$SDL2_SOURCE" "$SDL2_SOURCE_VERSION" "$src"
        log "building SDL2 (its configure step takes several minutes)"
        rm -rf "$src/build-web" "$sdl_prefix"
        quietly "$src/configure-web.log" emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$sdl_prefix" -DCMAKE_C_FLAGS="$flags" -DSDL_PTHREADS=ON -DSDL_THREADS=ON \
            -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
        quietly "$src/build-web.log" cmake --build "$src/build-web" -j "$jobs"
        quietly "$src/install-web.log" cmake --install "$src/build-web"
        touch "$sdl_prefix/.complete"
    fi

    local mixer_prefix="$target_dir/$MIXER_PREFIX_NAME"
    if [ ! -f "$mixer_prefix/.complete" ]; then
        local src="$target_dir/src/sdl2-mixer"
        fetch_source "$MIXER_SOURCE" "$MIXER_SOURCE_VERSION" "$src"
        log "building SDL2_mixer"
        rm -rf "$src/build-web" "$mixer_prefix"
        # WAVE and OGG (stb_vorbis), FLAC and MP3 through the bundled single-file decoders; nothing loaded at run time.
        quietly "$src/configure-web.log" emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$mixer_prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$sdl_prefix" \
            -DSDL2_DIR="$sdl_prefix/lib/cmake/SDL2" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
            -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON \
            -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=ON -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_FLAC_DRFLAC=ON \
            -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_MOD=OFF \
            -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
        quietly "$src/build-web.log" cmake --build "$src/build-web" -j "$jobs"
        quietly "$src/install-web.log" cmake --install "$src/build-web"
        touch "$mixer_prefix/.complete"
    fi
}

case "$target" in
web) build_web ;;
*)
    echo "unknown target '$target'" >&2
    exit 2
    ;;
esac
