# The site of the browser build, written into the build directory: index.html with its script and style, the
# engine (tarnwick.js, its worker script and tarnwick.wasm), the sample data set under sample/ (fetched by the
# page only for a player without their own archives), the web app manifest with icons drawn by the data kit, the
# service worker, site.json, and serve.mjs, the local server. Every file is also compressed (brotli, gzip).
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
# dependency counter, through which it holds the start until the sample set is in place; it pushes an SDL event
# (made in the engine's memory) when the canvas must be drawn again.
file(WRITE "${CMAKE_BINARY_DIR}/web-link-settings.rsp"
    "'-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]'\n"
    "'-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"addRunDependency\",\"removeRunDependency\"]'\n"
    "'-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\",\"_SDL_PushEvent\"]'\n")

set_target_properties(tarnwick PROPERTIES SUFFIX ".js")
target_link_options(tarnwick PRIVATE
    # The engine's loop blocks; its idle wait hands control back to the browser until input arrives.
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    # Workers for the audio threads are ready before the loop starts, since a blocked page cannot load new ones.
    -sPTHREAD_POOL_SIZE=4
    -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=2GB
    -sENVIRONMENT=web,worker
    "@${CMAKE_BINARY_DIR}/web-link-settings.rsp"
    -lidbfs.js)

set(site_dir ${CMAKE_BINARY_DIR})
set(page_files index.html tarnwick-page.js tarnwick-page.css manifest.webmanifest)
set(icon_files favicon.png icon-192.png icon-512.png)
set(sample_files sample/valdmoor.q7r sample/music.q7r)
set(site_files ${page_files} tarnwick.js tarnwick.worker.js tarnwick.wasm ${icon_files} ${sample_files})

foreach(page_file ${page_files} serve.mjs)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${page_file} ${site_dir}/${page_file} COPYONLY)
endforeach()

# The pixel blend alone, as the site runs it, with its own page beside the site: the browser tests check it against
# the reference blend and the browser benchmark times it (bench/web).
add_executable(blend_check ${CMAKE_CURRENT_LIST_DIR}/blend_check.cpp ${CMAKE_SOURCE_DIR}/src/engine/pixel_blend.cpp)
target_include_directories(blend_check PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(blend_check PRIVATE hwy::hwy)
set_target_properties(blend_check PROPERTIES SUFFIX ".js")
target_link_options(blend_check PRIVATE -sMODULARIZE -sEXPORT_NAME=BlendCheck -sENVIRONMENT=web,worker
    -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
configure_file(${CMAKE_CURRENT_LIST_DIR}/blend-check.html ${site_dir}/blend-check.html COPYONLY)

set(icon_commands "")
foreach(icon favicon:32 icon-192:192 icon-512:512)
    string(REPLACE ":" ";" icon "${icon}")
    list(GET icon 0 icon_name)
    list(GET icon 1 icon_size)
    list(APPEND icon_commands COMMAND "${TARNWICK_WEB_KIT}" icon ${icon_size} "${site_dir}/${icon_name}.png")
endforeach()

# Lists reach the script with "|" between their items.
string(REPLACE ";" "|" site_files_argument "${site_files}")
string(REPLACE ";" "|" sample_files_argument "${sample_files}")
add_custom_command(TARGET tarnwick POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${site_dir}/sample"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r"
            "${TARNWICK_WEB_SAMPLE_DIR}/data/music.q7r" "${site_dir}/sample/"
    ${icon_commands}
    COMMAND ${CMAKE_COMMAND} "-DSITE_DIR=${site_dir}" "-DSITE_FILES=${site_files_argument}"
            "-DCACHED_LATER=${sample_files_argument}" "-DSW_TEMPLATE=${CMAKE_CURRENT_LIST_DIR}/sw.js.in"
            -P "${CMAKE_CURRENT_LIST_DIR}/web_site_files.cmake"
    COMMENT "The site: sample set, icons, site.json, service worker, compressed files"
    VERBATIM)
set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS
    "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r" "${TARNWICK_WEB_SAMPLE_DIR}/data/music.q7r"
    ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${CMAKE_CURRENT_LIST_DIR}/web_site_files.cmake)
foreach(page_file ${page_files})
    set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${page_file})
endforeach()
