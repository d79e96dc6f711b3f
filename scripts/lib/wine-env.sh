# How the scripts run Wine (sourced, not run): quietly, and without the installers of Wine's Mono and Gecko, which
# the engine's programs do not need and which would otherwise ask to be downloaded.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Debian's wine starts every program through its 32-bit loader once wine32 is installed. A kernel built without
# 32-bit x86 support refuses that loader ("Exec format error"); the 64-bit loader alone still runs the engine's
# programs, which are all 64-bit. TARNWICK_WINE names the loader that works here.
wine_runs_32_bit_programs() {
    /usr/lib/wine/wine --version >/dev/null 2>&1
}
if [ -z "${TARNWICK_WINE:-}" ]; then
    TARNWICK_WINE=wine
    if ! wine_runs_32_bit_programs && [ -x /usr/lib/wine/wine64 ]; then
        TARNWICK_WINE=/usr/lib/wine/wine64
        export WINELOADER=/usr/lib/wine/wine64
    fi
    export TARNWICK_WINE
fi
# `command`: TARNWICK_WINE may be the name wine itself, which would otherwise call this function again.
wine() { command "$TARNWICK_WINE" "$@"; }
# Debian's winepath starts through the 32-bit loader as well.
winepath() { command "$TARNWICK_WINE" winepath.exe "$@"; }
