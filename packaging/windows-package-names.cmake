# Read by cpack for each package it makes: the names that carry the version, from the version cpack is making
# (the project's, or the one given with `cpack -R`).
set(CPACK_PACKAGE_FILE_NAME "tarnwick-${CPACK_PACKAGE_VERSION}-win64")
set(CPACK_NSIS_PACKAGE_NAME "tarnwick ${CPACK_PACKAGE_VERSION}")
