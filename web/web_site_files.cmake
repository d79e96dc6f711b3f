# Finishes the site in SITE_DIR once the engine is linked (cmake -P, run by the build):
#   site.json       every file of the site with its size and SHA-256, which the page reads for its progress bar
#                   and serve.mjs for the names it serves, and the archives' pieces, in the order they are fetched;
#   sw.js           the service worker, stamped with a version made from every file's hash, so that a browser
#                   sees a new build as a new worker;
#   NAME.br, NAME.gz  each file compressed once, with brotli and gzip, where that makes it smaller.
# Inputs: SITE_DIR, SITE_FILES (the files that make up the site, relative to SITE_DIR; site.json and sw.js are
# added here), CACHED_LATER (those that the service worker keeps only once the page has used them), both with "|"
# between the names, and SW_TEMPLATE.
cmake_minimum_required(VERSION 3.16)
string(REPLACE "|" ";" SITE_FILES "${SITE_FILES}")
string(REPLACE "|" ";" CACHED_LATER "${CACHED_LATER}")
string(REPLACE "|" ";" PIECE_LISTS "${PIECE_LISTS}")

# The pieces of the archives (q7r-kit pieces) join the site's files and are kept once used; their lists go into
# site.json.
set(archive_lists "")
foreach(list IN LISTS PIECE_LISTS)
    file(READ "${SITE_DIR}/${list}" text)
    get_filename_component(folder "${list}" DIRECTORY)
    string(REGEX MATCHALL "\"file\": \"[^\"]+\"" pieces "${text}")
    foreach(piece IN LISTS pieces)
        string(REGEX REPLACE "^\"file\": \"([^\"]+)\"$" "\\1" piece "${piece}")
        list(APPEND SITE_FILES "${folder}/${piece}")
        list(APPEND CACHED_LATER "${folder}/${piece}")
    endforeach()
    string(STRIP "${text}" text)
    string(REPLACE "\"file\": \"" "\"file\": \"${folder}/" text "${text}")
    if(archive_lists STREQUAL "")
        set(archive_lists "${text}")
    else()
        string(APPEND archive_lists ",\n${text}")
    endif()
endforeach()

find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)

function(compress name)
    set(path "${SITE_DIR}/${name}")
    file(SIZE "${path}" size)
    file(REMOVE "${path}.br" "${path}.gz")
    execute_process(COMMAND "${BROTLI}" --quality=11 --force --output=${path}.br -- "${path}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "brotli failed on ${path}")
    endif()
    execute_process(COMMAND "${GZIP}" -9 --no-name --stdout -- "${path}" OUTPUT_FILE "${path}.gz" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${path}")
    endif()
    # A variant that saves less than a twentieth (the archives, whose entries are compressed already) is not
    # worth the browser's decoding.
    foreach(suffix br gz)
        file(SIZE "${path}.${suffix}" packed)
        math(EXPR limit "${size} - ${size} / 20")
        if(packed GREATER limit)
            file(REMOVE "${path}.${suffix}")
        endif()
    endforeach()
endfunction()

# The worker first: its version covers every other file.
set(version_text "")
foreach(name IN LISTS SITE_FILES)
    file(SHA256 "${SITE_DIR}/${name}" hash)
    string(APPEND version_text "${name} ${hash}\n")
endforeach()
string(SHA256 version "${version_text}")
string(SUBSTRING "${version}" 0 16 SITE_VERSION)

set(core_list "")
set(later_list "")
foreach(name IN LISTS SITE_FILES)
    if(name IN_LIST CACHED_LATER)
        string(APPEND later_list "  '${name}',\n")
    else()
        string(APPEND core_list "  '${name}',\n")
    endif()
endforeach()
string(APPEND core_list "  'site.json',\n")
set(SITE_CORE_FILES "${core_list}")
set(SITE_LATER_FILES "${later_list}")
configure_file("${SW_TEMPLATE}" "${SITE_DIR}/sw.js" @ONLY)

set(json "{\n  \"version\": \"${SITE_VERSION}\",\n  \"files\": {\n")
set(all_files ${SITE_FILES} sw.js)
set(separator "")
foreach(name IN LISTS all_files)
    file(SIZE "${SITE_DIR}/${name}" size)
    file(SHA256 "${SITE_DIR}/${name}" hash)
    string(APPEND json "${separator}    \"${name}\": { \"size\": ${size}, \"sha256\": \"${hash}\" }")
    set(separator ",\n")
endforeach()
string(APPEND json "\n  },\n  \"archives\": [\n${archive_lists}\n  ]\n}\n")
file(WRITE "${SITE_DIR}/site.json" "${json}")

foreach(name IN LISTS all_files ITEMS site.json)
    compress("${name}")
endforeach()
