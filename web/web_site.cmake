# The site of the browser build, written into the build directory: index.html with its scripts and style, the
# engine (tarnwick.js, its worker script and tarnwick.wasm), the sample data set under sample/ (whole, and in the
# pieces that the page fetches, only for a player without their own archives), the web app manifest with icons drawn
# by the data kit, the service worker, site.json, and serve.mjs, the local server. Every file is also compressed (brotli, gzip).
set(TARNWICK_WEB_SAMPLE_DIR "${CMAKE_SOURCE_DIR}/build/sample" CACHE PATH
    "Sample data set (holding data/valdmoor.q7r and data/music.q7r) served under sample/")
set(TARNWICK_WEB_KIT "${CMAKE_SOURCE_DIR}/build/tools/q7r-kit" CACHE FILEPATH
    "The native build's data kit, which draws the site's icons")
if(NOT EXISTS "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r")
    message(FATAL_ERROR "No sample data set in ${TARNWICK_WEB_SAMPLE_DIR}: build the native sample_data target first")
endif()
if(NOT EXISTS "${TARNWICK_WEB_KIT}")
    message(FATAL_ERROR "No data kit at ${TARNWICK_WEB_KIT}: build the native q7r-kit target first")
endif()

# Settings whose values hold "$" and quotes, which survive a response file unchanged (emcc reads it with shell
# quoting): SDL's audio needs the two library functions; the page reaches the file system and the runtime's
# dependency counter, through which it holds the start until the sample set's first pieces are in place; it pushes
# an SDL event (made in the engine's memory) when the canvas must be drawn again; a file read may suspend the
# engine's main thread.
string(CONCAT link_settings
    "'-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]'\n"
    "'-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"addRunDependency\",\"removeRunDependency\"]'\n"
    "'-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\",\"_SDL_PushEvent\"]'\n"
    # A read of the sample set on the main thread waits there for a piece that has not arrived yet.
    "'-sASYNCIFY_IMPORTS=[\"wasi_snapshot_preview1.fd_read\"]'\n")
# Written only when it changes: both builds are linked again when it does.
set(link_settings_file "${CMAKE_BINARY_DIR}/web-link-settings.rsp")
set(written_settings "")
if(EXISTS "${link_settings_file}")
    file(READ "${link_settings_file}" written_settings)
endif()
if(NOT written_settings STREQUAL link_settings)
    file(WRITE "${link_settings_file}" "${link_settings}")
endif()

# Two builds of the engine. tarnwick.js runs its background workers and its picture read-ahead on threads of their
# own, which share the engine's memory: that needs SharedArrayBuffer, which a browser offers only to a cross-origin
# isolated page (served with the two isolation headers), and some browsers not at all. tarnwick-threadless.js is
# compiled and linked without threads (its memory is not shared, the runtime's thread functions fail): its workers'
# tasks run on the main thread, from the browser's event loop, and the pictures are read when they are first drawn.
# The page picks one at load.
get_target_property(engine_sources tarnwick_engine SOURCES)
get_target_property(game_sources tarnwick_game SOURCES)
add_library(tarnwick_engine_threadless STATIC ${engine_sources})
target_include_directories(tarnwick_engine_threadless PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tarnwick_engine_threadless PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MIXER ZLIB::ZLIB hwy::hwy)
add_library(tarnwick_game_threadless STATIC ${game_sources})
target_include_directories(tarnwick_game_threadless PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tarnwick_game_threadless PUBLIC tarnwick_engine_threadless)
add_executable(tarnwick_threadless ${CMAKE_SOURCE_DIR}/src/tarnwick/game/tarnwick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/threadless_runtime.c)
target_link_libraries(tarnwick_threadless PRIVATE tarnwick_game_threadless PkgConfig::SDL2)
set_target_properties(tarnwick_threadless PROPERTIES OUTPUT_NAME tarnwick-threadless)
foreach(threadless tarnwick_engine_threadless tarnwick_game_threadless tarnwick_threadless)
    get_target_property(options ${threadless} COMPILE_OPTIONS)
    list(REMOVE_ITEM options -pthread)
    set_target_properties(${threadless} PROPERTIES COMPILE_OPTIONS "${options}")
endforeach()
# Memory shared between threads that also grows: em++ warns that every access of the runtime's JavaScript (SDL's
# included) to the engine's memory then first checks whether it has grown. The threaded programs need both, memory
# that the threads share and that grows with what the engine reads (up to MAXIMUM_MEMORY), so they take that cost.
set(threads_with_growing_memory -pthread -Wno-pthreads-mem-growth)
target_link_options(tarnwick PRIVATE ${threads_with_growing_memory}
    # Workers for the audio threads are ready before the loop starts, since a blocked page cannot load new ones.
    -sPTHREAD_POOL_SIZE=4)
foreach(engine tarnwick tarnwick_threadless)
    set_target_properties(${engine} PROPERTIES SUFFIX ".js")
    target_link_options(${engine} PRIVATE
        # The engine's loop blocks; its idle wait hands control back to the browser until input arrives.
        -sASYNCIFY
        -sASYNCIFY_STACK_SIZE=65536
        -sALLOW_MEMORY_GROWTH=1
        # Phones grant a shared memory of 1 GB where they refuse 2 GB (a threaded build reserves its maximum at the
        # start); the engine needs about 120 MB.
        -sMAXIMUM_MEMORY=1GB
        -sENVIRONMENT=web,worker
        "@${link_settings_file}"
        -lidbfs.js)
    set_property(TARGET ${engine} APPEND PROPERTY LINK_DEPENDS "${link_settings_file}")
endforeach()

set(site_dir ${CMAKE_BINARY_DIR})
set(page_files index.html tarnwick-files.js tarnwick-pieces.js tarnwick-page.js tarnwick-audio-unlock.js
    tarnwick-fullscreen.js tarnwick-touch.js tarnwick-page.css manifest.webmanifest)
set(icon_files favicon.png icon-192.png icon-512.png)
set(sample_files sample/valdmoor.q7r sample/music.q7r)
# The page fetches the sample set as pieces (tools/datakit/pieces_command.cpp), each listed in site.json: the engine
# starts once those that the first frame of the menu reads (at 800 x 600, a new player's size) have arrived; the
# music follows, then the rest, while the menu shows. The whole archives stay on the site for download.
set(sample_start_entries bitmap_raw.menu.main.0800.q7d layers.menu.main.0800.q7d animation.sample_cursor.q7d
    sound.miscellaneous.button.q7d font.prose_antique.10.q7d font.prose_antique.12.q7d font.prose_antique.14.q7d
    font.prose_antique.16.q7d font.prose_antique.18.q7d font.prose_antique.20.q7d font.prose_antique.22.q7d
    font.prose_antique.24.q7d font.prose_antique.26.q7d)
set(sample_ahead_music sound.main_menu.q7d)
set(piece_lists sample/valdmoor.q7r.pieces.json sample/music.q7r.pieces.json)
# The engine's two builds, of which a visit loads one, are kept for offline use once the page has used them, as the
# sample set is.
set(engine_files tarnwick.js tarnwick.worker.js tarnwick.wasm tarnwick-threadless.js tarnwick-threadless.wasm)
set(site_files ${page_files} ${engine_files} ${icon_files} ${sample_files})

foreach(page_file ${page_files} serve.mjs)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${page_file} ${site_dir}/${page_file} COPYONLY)
endforeach()

# The pixel blend alone, as the site runs it, with its own page beside the site: the browser tests check it against
# the reference blend and the browser benchmark times it (bench/web).
add_executable(blend_check ${CMAKE_CURRENT_LIST_DIR}/blend_check.cpp ${CMAKE_SOURCE_DIR}/src/engine/pixel_blend.cpp)
target_include_directories(blend_check PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(blend_check PRIVATE hwy::hwy)
set_target_properties(blend_check PROPERTIES SUFFIX ".js")
target_link_options(blend_check PRIVATE ${threads_with_growing_memory} -sMODULARIZE -sEXPORT_NAME=BlendCheck
    -sENVIRONMENT=web,worker -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
configure_file(${CMAKE_CURRENT_LIST_DIR}/blend-check.html ${site_dir}/blend-check.html COPYONLY)

# The catalogue with its memory nearly full, on the site's objects with threads and a small memory cap, run by
# Node.js in the browser tests (tests/web/asset_memory_check.cpp). The engine's data is read from the machine's
# own files.
add_executable(asset_memory_check ${CMAKE_SOURCE_DIR}/tests/web/asset_memory_check.cpp)
target_link_libraries(asset_memory_check PRIVATE tarnwick_game)
set_target_properties(asset_memory_check PROPERTIES SUFFIX ".js")
target_link_options(asset_memory_check PRIVATE ${threads_with_growing_memory} -sPTHREAD_POOL_SIZE=1
    -sDEFAULT_PTHREAD_STACK_SIZE=131072 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=48MB -sENVIRONMENT=node
    -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)

set(icon_commands "")
foreach(icon favicon:32 icon-192:192 icon-512:512)
    string(REPLACE ":" ";" icon "${icon}")
    list(GET icon 0 icon_name)
    list(GET icon 1 icon_size)
    list(APPEND icon_commands COMMAND "${TARNWICK_WEB_KIT}" icon ${icon_size} "${site_dir}/${icon_name}.png")
endforeach()

# Lists reach the script with "|" between their items.
string(REPLACE ";" "|" site_files_argument "${site_files}")
string(REPLACE ";" "|" later_files_argument "${engine_files};${sample_files}")
string(REPLACE ";" "|" piece_lists_argument "${piece_lists}")
# The site is finished once both builds are linked.
add_dependencies(tarnwick tarnwick_threadless)
add_custom_command(TARGET tarnwick POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${site_dir}/sample"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${site_dir}/sample"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r"
            "${TARNWICK_WEB_SAMPLE_DIR}/data/music.q7r" "${site_dir}/sample/"
    COMMAND "${TARNWICK_WEB_KIT}" pieces "${site_dir}/sample/valdmoor.q7r" "${site_dir}/sample"
            ${sample_start_entries}
    COMMAND "${TARNWICK_WEB_KIT}" pieces "${site_dir}/sample/music.q7r" "${site_dir}/sample" -- ${sample_ahead_music}
    ${icon_commands}
    COMMAND ${CMAKE_COMMAND} "-DSITE_DIR=${site_dir}" "-DSITE_FILES=${site_files_argument}"
            "-DCACHED_LATER=${later_files_argument}" "-DPIECE_LISTS=${piece_lists_argument}" "-DSW_TEMPLATE=${CMAKE_CURRENT_LIST_DIR}/sw.js.in"
            -P "${CMAKE_CURRENT_LIST_DIR}/web_site_files.cmake"
    COMMENT "The site: sample set, icons, site.json, service worker, compressed files"
    VERBATIM)
set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS
    "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r" "${TARNWICK_WEB_SAMPLE_DIR}/data/music.q7r"
    ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${CMAKE_CURRENT_LIST_DIR}/web_site_files.cmake)
foreach(page_file ${page_files})
    set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${page_file})
endforeach()
