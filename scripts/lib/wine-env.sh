# How the scripts run Wine (sourced, not run): quietly, and without the installers of Wine's Mono and Gecko, which
# the engine's programs do not need and which would otherwise ask to be downloaded.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
