#!/usr/bin/env bash
# Builds the engine and starts it on the game's data, or on the generated sample data when none is found. Only what
# playing needs is installed and built: the engine, the data kit and the sample data set (scripts/test.sh builds and
# runs everything else).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build"

bash "$source_dir/scripts/setup.sh" play
# shellcheck source=lib/build-env.sh
source "$source_dir/scripts/lib/build-env.sh"
cd "$source_dir"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    # A new build folder leaves out the tests and the benchmarks, whose packages a player does not install;
    # scripts/test.sh turns them on again in the same folder. A folder configured before keeps its configuration.
    cmake --preset default -B "$build_dir" -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build_dir" -j "$build_jobs" --target tarnwick sample_data

# The "data" folder that holds an archive with the given name, looked for as the engine does: in the data
# directories in order, the letter case of file names ignored.
find_archive_folder() {
    local archive=$1 directory path name
    for directory in "${TARNWICK_DATA:-}" "$build_dir" "${HOME:+$HOME/.tarnwick}"; do
        if [ -z "$directory" ] || [ ! -d "$directory/data" ]; then
            continue
        fi
        for path in "$directory/data"/*; do
            name=$(basename "$path" | tr '[:upper:]' '[:lower:]')
            if [ -f "$path" ] && [[ "$name" == *"$archive" ]]; then
                echo "$directory/data"
                return 0
            fi
        done
    done
    return 1
}

if main_folder=$(find_archive_folder valdmoor.q7r) && find_archive_folder music.q7r >/dev/null; then
    echo "Running on the game data in $main_folder"
else
    export TARNWICK_DATA="$build_dir/sample"
    echo "No game data found; running on the generated sample data in $TARNWICK_DATA/data"
fi

exec "$build_dir/tarnwick"
