# shellcheck shell=bash
# What every build script sets before it configures or builds (sourced, not run).
#
# - build_jobs: the compile and test jobs at a time, the machine's processors unless TARNWICK_JOBS names a number.
# - CMAKE_GENERATOR: Ninja for build folders configured from now on, when it is installed and the caller names no
#   generator; a folder configured before keeps the generator it has.
# The compiler cache (ccache, when installed) is set up by CMakeLists.txt; CCACHE_DISABLE=1 turns it off.

# shellcheck disable=SC2034 # read by the scripts that source this file
build_jobs=${TARNWICK_JOBS:-$(nproc)}
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
    export CMAKE_GENERATOR=Ninja
fi
