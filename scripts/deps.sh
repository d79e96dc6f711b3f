#!/usr/bin/env bash
# Builds the libraries that a cross build of the engine needs, from Debian's own source packages of the versions
# that the native build uses, into a cache outside the checkout:
#   ${TARNWICK_DEPS_CACHE:-$HOME/.cache/tarnwick-deps}/2/TARGET/PACKAGE-VERSION/   (an installed prefix)
# ("2": the libraries are built with their source paths mapped; the earlier prefixes without it stay untouched for
# checkouts that still use them). A prefix that is complete (it holds the file .complete) is reused while the version
# matches. When the exact source version cannot be fetched, the newest fetchable source of the same upstream version
# is built instead, into PACKAGE-VERSION~for-WANTED/ (scripts/lib/source-versions.sh).
# Sources come from `apt-get source` through a private apt configuration: the machine's own package lists,
# caches and sources stay untouched.
#
# Usage: scripts/deps.sh TARGET      (TARGET: windows, web)
# Prints the prefixes, one a line, on standard output; everything else goes to standard error.
set -euo pipefail
shopt -s inherit_errexit

source_dir=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-}
cache_root=${TARNWICK_DEPS_CACHE:-$HOME/.cache/tarnwick-deps}/2
jobs=${TARNWICK_DEPS_JOBS:-$(nproc)}

say() { echo "deps: $*" >&2; }
# shellcheck source=lib/source-versions.sh
source "$source_dir/scripts/lib/source-versions.sh"

# A private apt configuration whose sources are the deb-src twins of the machine's deb sources.
apt_dir=""
apt_options=()
prepare_apt() {
    [ -n "$apt_dir" ] && return 0
    apt_dir=$(mktemp -d)
    mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/etc/preferences.d" "$apt_dir/state/lists/partial" \
        "$apt_dir/cache/archives/partial"
    : >"$apt_dir/etc/sources.list"
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >>"$apt_dir/etc/sources.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # deb822 stanzas: a "Types:" line that names deb gets deb-src instead; stanzas without deb are dropped.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             { n = split($0, lines, "\n"); keep = 0; out = ""
               for (i = 1; i <= n; i++) {
                   line = lines[i]
                   if (line ~ /^Types:/) {
                       if (line ~ /[[:space:]]deb([[:space:]]|$)/) { keep = 1 }
                       line = "Types: deb-src"
                   }
                   if (line ~ /^Enabled:[[:space:]]*no/) { keep = 0 }
                   out = out line "\n"
               }
               if (keep) { printf "%s\n", out } }' "$file" >"$apt_dir/etc/sources.list.d/$(basename "$file")"
    done
    apt_options=(
        -o "Dir::Etc=$apt_dir/etc"
        -o "Dir::Etc::sourcelist=$apt_dir/etc/sources.list"
        -o "Dir::Etc::sourceparts=$apt_dir/etc/sources.list.d"
        -o "Dir::Etc::preferencesparts=$apt_dir/etc/preferences.d"
        -o "Dir::Etc::trusted=/etc/apt/trusted.gpg"
        -o "Dir::Etc::trustedparts=/etc/apt/trusted.gpg.d"
        -o "Dir::State=$apt_dir/state"
        -o "Dir::State::status=/var/lib/dpkg/status"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    say "reading the source package lists"
    apt-get "${apt_options[@]}" update -qq >&2
}
cleanup() {
    [ -n "$apt_dir" ] && rm -rf "$apt_dir"
    [ -n "${work_dir:-}" ] && rm -rf "$work_dir"
    return 0
}
trap cleanup EXIT

work_dir=""

# Builds one package unless its prefix is complete, and sets built_prefix to the prefix. The builder gets the
# unpacked source directory, the prefix and a scratch build directory. Versions: "native" takes the version of the
# native build's binary package, or when its source cannot be fetched the newest fetchable source of the same
# upstream version; "any" reuses any complete prefix of the package and otherwise builds the newest version the
# archive offers that can be fetched (the data kit's image libraries, whose version changes nothing it writes).
build_package() {
    local package=$1 binary=$2 versions=$3 builder=$4
    local wanted="" found prefix
    if [ "$versions" = native ]; then
        wanted=$(native_source_version "$binary")
        # The exact version first, then a substitute fetched earlier because the exact one could not be.
        for found in "$cache_root/$target/$(prefix_name "$package" "$wanted")" \
            "$cache_root/$target/$package"-*"~for-${wanted#*:}"; do
            if [ -f "$found/.complete" ]; then
                say "$package $wanted: cached in $found"
                built_prefix=$found
                return 0
            fi
        done
    else
        for found in "$cache_root/$target/$package"-*/.complete; do
            if [ -f "$found" ]; then
                say "$package: cached in $(dirname "$found")"
                built_prefix=$(dirname "$found")
                return 0
            fi
        done
    fi
    work_dir=$(mktemp -d)
    prepare_apt
    fetch_matching_source "$package" "$wanted" "$work_dir/src" || return 1
    prefix="$cache_root/$target/$(prefix_name "$package" "$fetched_version" "$wanted")"
    say "$package $fetched_version: building into $prefix"
    rm -rf "$prefix"
    # The scratch folder's random name stays out of the libraries (__FILE__ in assertions, debug data), and Windows
    # DLLs carry no link time: the same source gives the same library in every cache, so the programs and DLLs
    # built on it repeat byte for byte.
    local map="-ffile-prefix-map=$work_dir=/deps-src" link=""
    [ "$target" = windows ] && link="-Wl,--no-insert-timestamp"
    CFLAGS=$map CXXFLAGS=$map LDFLAGS=$link "$builder" "$fetched_source" "$prefix" "$work_dir/build" >&2
    touch "$prefix/.complete"
    rm -rf "$work_dir"
    work_dir=""
    built_prefix=$prefix
}

# --- windows: MinGW-w64 (x86-64, POSIX threads) ---------------------------------------------------------------

windows_toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake

windows_sdl2() {
    local source=$1 prefix=$2 build=$3
    nice -n 10 cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF >/dev/null
    nice -n 10 cmake --build "$build" -j "$jobs"
    cmake --install "$build" >/dev/null
}

windows_sdl2_mixer() {
    local source=$1 prefix=$2 build=$3
    # Every decoder that needs no outside library: WAVE, OGG (stb_vorbis), FLAC (dr_flac), MP3 (dr_mp3),
    # MIDI (Timidity and Windows' own MIDI output).
    nice -n 10 cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$sdl2_prefix" \
        -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=ON -DSDL2MIXER_FLAC_DRFLAC=ON \
        -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
        -DSDL2MIXER_MIDI=ON -DSDL2MIXER_MIDI_TIMIDITY=ON -DSDL2MIXER_MIDI_NATIVE=ON -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF \
        -DSDL2MIXER_MOD=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF >/dev/null
    nice -n 10 cmake --build "$build" -j "$jobs"
    cmake --install "$build" >/dev/null
}

# Static libraries for the data kit: libpng and FreeType, both with MinGW's zlib (FreeType's own copy of zlib would
# clash with it in the kit), FreeType without its other optional libraries.
windows_libpng() {
    local source=$1 prefix=$2 build=$3
    nice -n 10 cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
    nice -n 10 cmake --build "$build" -j "$jobs"
    cmake --install "$build" >/dev/null
}

windows_freetype() {
    local source=$1 prefix=$2 build=$3
    nice -n 10 cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
        -DFT_DISABLE_BROTLI=ON >/dev/null
    nice -n 10 cmake --build "$build" -j "$jobs"
    cmake --install "$build" >/dev/null
}

# The test framework, static, for the cross-built tests.
windows_googletest() {
    local source=$1 prefix=$2 build=$3
    nice -n 10 cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >/dev/null
    nice -n 10 cmake --build "$build" -j "$jobs"
    cmake --install "$build" >/dev/null
}

# Highway, static: the pixel blend's vectors and the choice among the processor's instruction sets at run time.
windows_highway() {
    local source=$1 prefix=$2 build=$3
    nice -n 10 cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
        -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON \
        -DHWY_WARNINGS_ARE_ERRORS=OFF >/dev/null
    nice -n 10 cmake --build "$build" -j "$jobs"
    cmake --install "$build" >/dev/null
}

build_windows() {
    build_package libsdl2 libsdl2-dev native windows_sdl2
    sdl2_prefix=$built_prefix
    echo "$built_prefix"
    build_package libsdl2-mixer libsdl2-mixer-dev native windows_sdl2_mixer
    echo "$built_prefix"
    build_package libpng1.6 libpng-dev any windows_libpng
    echo "$built_prefix"
    build_package freetype libfreetype-dev any windows_freetype
    echo "$built_prefix"
    build_package googletest libgtest-dev native windows_googletest
    echo "$built_prefix"
    build_package highway libhwy-dev native windows_highway
    echo "$built_prefix"
}

# --- web: Emscripten (WebAssembly with threads), static libraries --------------------------------------------

web_flags="-pthread -O2"

# Compiles C files into objects under DIR: one emcc per processor, each given its share of the files at once,
# since starting emcc costs more than compiling most files. The files' names must differ.
web_compile() {
    local dir=$1 flags=$2
    shift 2
    local files=("$@") pids=() part i
    for ((part = 0; part < jobs; ++part)); do
        local share=()
        for ((i = part; i < ${#files[@]}; i += jobs)); do
            share+=("${files[i]}")
        done
        # More processors than files: the parts past the last file have none, and emcc fails without input.
        [ ${#share[@]} -gt 0 ] || continue
        mkdir -p "$dir/part$part"
        # shellcheck disable=SC2086 # the flags are words
        (cd "$dir/part$part" && nice -n 10 emcc $flags ${CFLAGS:-} -c "${share[@]}" >"$dir/part$part.log" 2>&1) &
        pids+=($!)
    done
    local failed=0
    for ((part = 0; part < ${#pids[@]}; ++part)); do
        wait "${pids[part]}" || { failed=1; tail -n 40 "$dir/part$part.log" >&2; }
    done
    return $failed
}

# Archives the objects that web_compile made under DIR into LIBRARY, in the order of their names: which part
# compiled a file depends on the number of processors, and the library must not.
web_archive() {
    local library=$1 dir=$2
    local objects=()
    mapfile -t objects < <(find "$dir" -path "$dir/part*/*.o" -printf '%f %p\n' | LC_ALL=C sort | cut -d ' ' -f 2-)
    emar rcs "$library" "${objects[@]}"
}

# zlib's own build makes the shared library too; the static library needs only its C files.
web_zlib() {
    local source=$1 prefix=$2 build=$3
    mkdir -p "$prefix/lib" "$prefix/include"
    local files=() name
    for name in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
        uncompr zutil; do
        files+=("$source/$name.c")
    done
    web_compile "$build" "$web_flags -DZ_HAVE_UNISTD_H" "${files[@]}"
    web_archive "$prefix/lib/libz.a" "$build"
    cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
}

# SDL ships its configuration for Emscripten (include/SDL_config_emscripten.h, threads on with -pthread), so its
# sources are compiled directly: probing the compiler through emcc takes many minutes and finds nothing that
# header does not say. Files of drivers that the header leaves out compile to nothing.
web_sdl2() {
    local source=$1 prefix=$2 build=$3
    mkdir -p "$prefix/lib" "$prefix/include/SDL2"
    local dirs=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
        filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten libm loadso/dlopen locale
        locale/emscripten misc misc/emscripten power power/emscripten render render/opengles2 render/software
        sensor sensor/dummy stdlib thread thread/pthread timer timer/unix video video/emscripten video/yuv2rgb)
    local files=() dir
    for dir in "${dirs[@]}"; do
        files+=("$source/src/$dir"/*.c)
    done
    web_compile "$build" "$web_flags -I$source/include -I$source/src -I$source/src/video/khronos" "${files[@]}"
    web_archive "$prefix/lib/libSDL2.a" "$build"
    cp "$source/include"/*.h "$prefix/include/SDL2/"
}

# The decoders that need no outside library, defined as SDL2_mixer's own build defines them: WAVE, OGG
# (stb_vorbis), FLAC (dr_flac) and MP3 (dr_mp3).
web_sdl2_mixer() {
    local source=$1 prefix=$2 build=$3
    mkdir -p "$prefix/lib" "$prefix/include/SDL2"
    local version defines major minor micro
    version=$(sed -n 's/^#define SDL_MIXER_\(MAJOR_VERSION\|MINOR_VERSION\|PATCHLEVEL\)[[:space:]]*\([0-9]*\).*/\2/p' \
        "$source/include/SDL_mixer.h" | paste -sd ' ')
    read -r major minor micro <<<"$version"
    defines="-DBUILD_SDL -DSDL_BUILD_MAJOR_VERSION=$major -DSDL_BUILD_MINOR_VERSION=$minor"
    defines+=" -DSDL_BUILD_MICRO_VERSION=$micro -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB -DMUSIC_FLAC_DRFLAC"
    defines+=" -DMUSIC_MP3_DRMP3"
    web_compile "$build" "$web_flags $defines -I$source/include -I$source/src -I$source/src/codecs -I$sdl2_prefix/include/SDL2" \
        "$source/src"/*.c "$source/src/codecs"/*.c
    web_archive "$prefix/lib/libSDL2_mixer.a" "$build"
    cp "$source/include/SDL_mixer.h" "$prefix/include/SDL2/"
}

# Highway's library (the instruction set in use; in the browser SIMD128 alone) and its headers.
web_highway() {
    local source=$1 prefix=$2 build=$3
    mkdir -p "$prefix/lib" "$prefix/include"
    local files=() file
    for file in "$source"/hwy/*.cc; do
        [[ "$file" == *_test.cc ]] || files+=("$file")
    done
    web_compile "$build" "$web_flags -msimd128 -I$source" "${files[@]}"
    web_archive "$prefix/lib/libhwy.a" "$build"
    (cd "$source" && find hwy -name '*.h' ! -path 'hwy/tests/*' -exec cp --parents {} "$prefix/include/" \;)
}

build_web() {
    command -v emcc >/dev/null || {
        say "emscripten is missing (apt-get install emscripten)"
        return 1
    }
    # Debian's emscripten tools find their node modules there when the machine's node is not Debian's.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    build_package zlib zlib1g-dev native web_zlib
    echo "$built_prefix"
    build_package libsdl2 libsdl2-dev native web_sdl2
    sdl2_prefix=$built_prefix
    echo "$built_prefix"
    build_package libsdl2-mixer libsdl2-mixer-dev native web_sdl2_mixer
    echo "$built_prefix"
    build_package highway libhwy-dev native web_highway
    echo "$built_prefix"
}

# Two runs for one target at a time would build into the same prefixes: the second waits for the first.
lock_cache() {
    mkdir -p "$cache_root"
    exec 9>"$cache_root/$target.lock"
    flock 9
}

case "$target" in
    windows)
        lock_cache
        build_windows
        ;;
    web)
        lock_cache
        build_web
        ;;
    *)
        echo "usage: $0 TARGET   (TARGET: windows, web)" >&2
        exit 2
        ;;
esac
