# Run by cpack once it has installed what a package holds into its staging folder, before it packs: every file and
# folder takes the time SOURCE_DATE_EPOCH names (the last commit's, set by scripts/release.sh), and the same
# permissions whatever the umask of the build was (folders and programs rwxr-xr-x, other files rw-r--r--). The zip
# records each file's time, and the installer the time that it sets on each installed file.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
    message(FATAL_ERROR "package-stamps: no staging folder in CPACK_TEMPORARY_DIRECTORY")
endif()
set(stamp "$ENV{SOURCE_DATE_EPOCH}")
# A zip records its files' times as local time: the packages are made in UTC, whatever the builder's time zone.
set(ENV{TZ} UTC)
if(NOT stamp MATCHES "^[0-9]+$")
    message(FATAL_ERROR "package-stamps: SOURCE_DATE_EPOCH is not a number of seconds: ${stamp}")
endif()
find_program(FIND_PROGRAM find REQUIRED)
find_program(TOUCH_PROGRAM touch REQUIRED)
execute_process(
    COMMAND "${FIND_PROGRAM}" "${CPACK_TEMPORARY_DIRECTORY}" -type d -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND "${FIND_PROGRAM}" "${CPACK_TEMPORARY_DIRECTORY}" -type f -perm /111 -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND "${FIND_PROGRAM}" "${CPACK_TEMPORARY_DIRECTORY}" -type f ! -perm /111 -exec chmod 0644 {} +
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND "${FIND_PROGRAM}" "${CPACK_TEMPORARY_DIRECTORY}" -exec "${TOUCH_PROGRAM}" -h -d "@${stamp}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
