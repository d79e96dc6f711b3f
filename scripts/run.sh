#!/usr/bin/env bash
# Builds the engine and starts it on the game's data, or on the generated sample data when none is found.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build"

bash "$source_dir/scripts/build.sh" "$build_dir"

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
