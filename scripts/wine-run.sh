#!/usr/bin/env bash
# Runs a Windows program under Wine, as the tests of the Windows build do (CMake's cross-compiling emulator):
# quietly, without Wine's Mono and Gecko installers, in the Wine prefix named by WINEPREFIX, or else in a private
# prefix inside the Windows build folder, made on first use.
# Usage: scripts/wine-run.sh [PROGRAM.exe ARGUMENT...]
set -euo pipefail

# shellcheck source=lib/wine-env.sh
source "$(dirname "$0")/lib/wine-env.sh"
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX
    WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build-windows/wine"
fi
if [ ! -f "$WINEPREFIX/.initialised" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.initialised" ]; then
            wine wineboot --init >/dev/null 2>&1
            touch "$WINEPREFIX/.initialised"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# Without a program to run, only the prefix is made.
if [ $# -eq 0 ]; then
    exit 0
fi
exec "$TARNWICK_WINE" "$@"
