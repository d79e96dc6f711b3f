# The site of the browser build, written into the build directory: index.html, tarnwick.js with its worker,
# tarnwick.wasm, tarnwick.data (the sample data set under /sample) and serve.mjs, the local server.
set(TARNWICK_WEB_SAMPLE_DIR "${CMAKE_SOURCE_DIR}/build/sample" CACHE PATH
    "Sample data set (holding data/valdmoor.q7r and data/music.q7r) packed into tarnwick.data")
if(NOT EXISTS "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r")
    message(FATAL_ERROR "No sample data set in ${TARNWICK_WEB_SAMPLE_DIR}: build the native sample_data target first")
endif()

# Settings whose values hold "$" and quotes, which survive a response file unchanged (emcc reads it with shell
# quoting): SDL's audio needs the two library functions; the page reaches the file system.
file(WRITE "${CMAKE_BINARY_DIR}/web-link-settings.rsp"
    "'-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]'\n"
    "'-sEXPORTED_RUNTIME_METHODS=[\"FS\"]'\n")

set_target_properties(tarnwick PROPERTIES SUFFIX ".js")
target_link_options(tarnwick PRIVATE
    # The engine's loop blocks; SDL_Delay hands control back to the browser while it waits.
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    # Workers for the audio threads are ready before the loop starts, since a blocked page cannot load new ones.
    -sPTHREAD_POOL_SIZE=4
    -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=2GB
    -sENVIRONMENT=web,worker
    "@${CMAKE_BINARY_DIR}/web-link-settings.rsp"
    -lidbfs.js
    --preload-file "${TARNWICK_WEB_SAMPLE_DIR}/data@/sample/data")
set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS
    "${TARNWICK_WEB_SAMPLE_DIR}/data/valdmoor.q7r" "${TARNWICK_WEB_SAMPLE_DIR}/data/music.q7r")

# The pixel blend alone, as the site runs it, with its own page: the browser tests check it against the reference
# blend and the browser benchmark times it (bench/web).
add_executable(blend_check ${CMAKE_CURRENT_LIST_DIR}/blend_check.cpp ${CMAKE_SOURCE_DIR}/src/engine/pixel_blend.cpp)
target_include_directories(blend_check PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(blend_check PRIVATE hwy::hwy)
set_target_properties(blend_check PROPERTIES SUFFIX ".js")
target_link_options(blend_check PRIVATE -sMODULARIZE -sEXPORT_NAME=BlendCheck -sENVIRONMENT=web,worker
    -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)

foreach(page_file index.html tarnwick-page.js serve.mjs blend-check.html)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${page_file} ${CMAKE_BINARY_DIR}/${page_file} COPYONLY)
endforeach()
