# Builds that repeat byte for byte: two builds of one commit give the same programs and packages wherever the
# checkout lies, whoever builds it and whenever (scripts/reproducible.sh checks this).
#
# - The checkout's path and the build folder's are recorded as "." and "build" in debug data, in __FILE__ and in
#   assertion texts; each library prefix that a cross build takes from scripts/deps.sh (a cache under the builder's
#   home) as /deps/NAME. The build folder is mapped only when it lies outside the checkout, so that no two maps
#   overlap (compilers disagree on which of two overlapping maps wins).
# - Windows programs carry no link time in their headers.
# - Packages hold their folders with the same permissions under every umask.
# The time of a package's files comes from SOURCE_DATE_EPOCH (scripts/release.sh sets it from the last commit).

function(tarnwick_map_prefix from to)
    file(REAL_PATH "${from}" from)
    add_compile_options("-ffile-prefix-map=${from}=${to}")
endfunction()

tarnwick_map_prefix("${CMAKE_SOURCE_DIR}" ".")
file(RELATIVE_PATH tarnwick_binary_from_source "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
if(tarnwick_binary_from_source MATCHES "^\\.\\./" OR IS_ABSOLUTE "${tarnwick_binary_from_source}")
    tarnwick_map_prefix("${CMAKE_BINARY_DIR}" "build")
endif()

# The dependency prefixes of the cross builds: CMAKE_PREFIX_PATH (Windows) and the web build's TARNWICK_WEB_*.
set(tarnwick_dependency_prefixes ${CMAKE_PREFIX_PATH})
foreach(variable TARNWICK_WEB_ZLIB TARNWICK_WEB_SDL2 TARNWICK_WEB_MIXER TARNWICK_WEB_HWY)
    if(DEFINED ${variable})
        list(APPEND tarnwick_dependency_prefixes "${${variable}}")
    endif()
endforeach()
foreach(prefix IN LISTS tarnwick_dependency_prefixes)
    if(IS_DIRECTORY "${prefix}")
        file(RELATIVE_PATH prefix_from_source "${CMAKE_SOURCE_DIR}" "${prefix}")
        # A prefix inside the checkout (the arm64 build's unpacked SDL2_mixer files) is covered by the map above.
        if(prefix_from_source MATCHES "^\\.\\./" OR IS_ABSOLUTE "${prefix_from_source}")
            get_filename_component(prefix_name "${prefix}" NAME)
            tarnwick_map_prefix("${prefix}" "/deps/${prefix_name}")
        endif()
    endif()
endforeach()

if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# Every package's files get the same times and permissions before cpack packs them (package-stamps.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-stamps.cmake)
