#!/usr/bin/env bash
# Configures and builds the project with a CMake preset: "default" (release with debug info) unless TARNWICK_PRESET
# names another, such as "ci" (every warning an error). The build goes into the preset's directory, build/, or into
# the directory given as the first argument.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
preset=${TARNWICK_PRESET:-default}
build_dir=${1:-"$source_dir/build"}

bash "$source_dir/scripts/setup.sh"
# shellcheck source=lib/build-env.sh
source "$source_dir/scripts/lib/build-env.sh"
cd "$source_dir"
# Everything, whatever an earlier configuration of the folder left out (scripts/run.sh configures a new build folder
# without the tests and the benchmarks).
cmake --preset "$preset" -B "$build_dir" -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_BUILD_TOOLS=ON \
    -DTARNWICK_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "$build_jobs"
