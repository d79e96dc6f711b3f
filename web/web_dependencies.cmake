# The libraries of the browser build, made by `scripts/deps.sh web` into one install prefix each. They are named
# as the native build's pkg-config and CMake targets are, so the engine's own targets link them unchanged. The
# static libraries are given by path: a plain -lSDL2 would make emcc use a port of its own.
# The prefixes, as scripts/deps.sh web prints them.
set(TARNWICK_WEB_ZLIB "" CACHE PATH "Prefix of zlib built for the web")
set(TARNWICK_WEB_SDL2 "" CACHE PATH "Prefix of SDL2 built for the web")
set(TARNWICK_WEB_MIXER "" CACHE PATH "Prefix of SDL2_mixer built for the web")
set(TARNWICK_WEB_HWY "" CACHE PATH "Prefix of Highway built for the web")
foreach(library ${TARNWICK_WEB_SDL2}/lib/libSDL2.a ${TARNWICK_WEB_MIXER}/lib/libSDL2_mixer.a
                ${TARNWICK_WEB_ZLIB}/lib/libz.a ${TARNWICK_WEB_HWY}/lib/libhwy.a)
    if(NOT EXISTS ${library})
        message(FATAL_ERROR "${library} is missing: give the prefixes that scripts/deps.sh web prints")
    endif()
endforeach()

# Worker threads need shared memory; exceptions are caught as on every other platform. The pixel blend uses
# WebAssembly's 128-bit vectors (SIMD128), which every browser with shared memory for threads runs. Programs are
# linked with threads by their own options: the engine's build without threads (web/web_site.cmake) compiles its
# own objects without them, since thread-local data needs the threads' runtime. The libraries above are built with
# threads and hold no thread-local data: their atomic operations work on memory that is not shared as well.
add_compile_options(-pthread -fexceptions -msimd128)
add_link_options(-fexceptions)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TARNWICK_WEB_SDL2}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${TARNWICK_WEB_SDL2}/lib/libSDL2.a")
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2_MIXER PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TARNWICK_WEB_MIXER}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${TARNWICK_WEB_MIXER}/lib/libSDL2_mixer.a;PkgConfig::SDL2")
add_library(ZLIB::ZLIB INTERFACE IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TARNWICK_WEB_ZLIB}/include"
    INTERFACE_LINK_LIBRARIES "${TARNWICK_WEB_ZLIB}/lib/libz.a")
add_library(hwy::hwy INTERFACE IMPORTED)
set_target_properties(hwy::hwy PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TARNWICK_WEB_HWY}/include"
    INTERFACE_LINK_LIBRARIES "${TARNWICK_WEB_HWY}/lib/libhwy.a")
add_library(Threads::Threads INTERFACE IMPORTED)
