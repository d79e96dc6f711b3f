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

# Compiles C files into objects under DIR: one emcc per processor, each given its share of the files at once,
# since starting emcc costs more than compiling most files. The files' names must differ.
compile_objects() {
    local dir=$1 flags=$2
    shift 2
    local files=("$@") pids=() part
    for ((part = 0; part < jobs; ++part)); do
        local share=()
        for ((i = part; i < ${#files[@]}; i += jobs)); do
            share+=("${files[i]}")
        done
        mkdir -p "$dir/part$part"
        # shellcheck disable=SC2086 # the flags are words
        (cd "$dir/part$part" && emcc $flags -c "${share[@]}" >"$dir/part$part.log" 2>&1) &
        pids+=($!)
    done
    local failed=0
    for ((part = 0; part < jobs; ++part)); do
        wait "${pids[part]}" || { failed=1; tail -n 40 "$dir/part$part.log" >&2; }
    done
    return $failed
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
        log "building SDL2"
        rm -rf "$src/build-web" "$sdl_prefix"
        mkdir -p "$src/build-web" "$sdl_prefix/lib" "$sdl_prefix/include/SDL2"
        # SDL ships its configuration for Emscripten (include/SDL_config_emscripten.h, threads on with -pthread),
        # so its sources are compiled directly: probing the compiler with emcc takes many minutes and finds
        # nothing that header does not say. Files of drivers that the header leaves out compile to nothing.
        local dirs=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
            filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten libm loadso/dlopen locale
            locale/emscripten misc misc/emscripten power power/emscripten render render/opengles2 render/software
            sensor sensor/dummy stdlib thread thread/pthread timer timer/unix video video/emscripten video/yuv2rgb)
        local sources=()
        for dir in "${dirs[@]}"; do
            sources+=("$src/src/$dir"/*.c)
        done
        compile_objects "$src/build-web" "$flags -I$src/include -I$src/src -I$src/src/video/khronos" "${sources[@]}"
        quietly "$src/build-web/ar.log" emar rcs "$sdl_prefix/lib/libSDL2.a" "$src/build-web"/part*/*.o
        cp "$src/include"/*.h "$sdl_prefix/include/SDL2/"
        touch "$sdl_prefix/.complete"
    fi

    local mixer_prefix="$target_dir/$MIXER_PREFIX_NAME"
    if [ ! -f "$mixer_prefix/.complete" ]; then
        local src="$target_dir/src/sdl2-mixer"
        fetch_source "$MIXER_SOURCE" "$MIXER_SOURCE_VERSION" "$src"
        log "building SDL2_mixer"
        rm -rf "$src/build-web" "$mixer_prefix"
        mkdir -p "$src/build-web" "$mixer_prefix/lib" "$mixer_prefix/include/SDL2"
        # The decoders that need no outside library, as SDL2_mixer's own build defines them: WAVE, OGG
        # (stb_vorbis), FLAC (dr_flac) and MP3 (dr_mp3).
        local defines="-DBUILD_SDL -DSDL_BUILD_MAJOR_VERSION=2 -DSDL_BUILD_MINOR_VERSION=6 -DSDL_BUILD_MICRO_VERSION=2"
        defines+=" -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB -DMUSIC_FLAC_DRFLAC -DMUSIC_MP3_DRMP3"
        compile_objects "$src/build-web" \
            "$flags $defines -I$src/include -I$src/src -I$src/src/codecs -I$sdl_prefix/include/SDL2" \
            "$src/src"/*.c "$src/src/codecs"/*.c
        quietly "$src/build-web/ar.log" emar rcs "$mixer_prefix/lib/libSDL2_mixer.a" "$src/build-web"/part*/*.o
        cp "$src/include/SDL_mixer.h" "$mixer_prefix/include/SDL2/"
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
