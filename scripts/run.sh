#!/usr/bin/env bash
# Builds the engine and starts it on the game's data, or on the generated sample data when none is found.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build"

bash "$source_dir/scripts/build.sh" "$build_dir"

has_game_data() {
    local directory
    for directory in "${TARNWICK_DATA:-}" "$build_dir" "$HOME/.tarnwick"; do
        if [ -n "$directory" ] && [ -f "$directory/data/valdmoor.q7r" ] && [ -f "$directory/data/music.q7r" ]; then
            echo "$directory"
            return 0
        fi
    done
    return 1
}

if data_directory=$(has_game_data); then
    echo "Running on the game data in $data_directory/data"
else
    export TARNWICK_DATA="$build_dir/sample"
    echo "No game data found; running on the generated sample data in $TARNWICK_DATA/data"
fi

exec "$build_dir/tarnwick"
