#!/bin/sh
# makensis as cpack calls it (the script's path last), for a 64-bit installer and with the installer pages' options
# file taking the time SOURCE_DATE_EPOCH names.
# - The target, amd64-unicode, comes on the command line, before the script: CPack's script has no place for it
#   before its InstallDir, and a target named after that leaves InstallDir's $PROGRAMFILES64 naming the 32-bit
#   programs' folder.
# - makensis stores the time of every file it packs, and cpack writes that file beside the script after the packaged
#   files got their times. Without SOURCE_DATE_EPOCH nothing is changed.
for script; do :; done
if [ -n "${SOURCE_DATE_EPOCH:-}" ] && [ -f "${script%/*}/NSIS.InstallOptions.ini" ]; then
    touch -d "@$SOURCE_DATE_EPOCH" "${script%/*}/NSIS.InstallOptions.ini" || exit 1
fi
exec makensis "-XTarget amd64-unicode" "$@"
