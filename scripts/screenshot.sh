#!/usr/bin/env bash
# Builds the engine, starts it on the generated sample data under a private X server (Xvfb) and saves a screenshot
# of the main menu, its buttons with their captions, to docs/main-menu.png (or the path given as the first argument).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build"
output=${1:-"$source_dir/docs/main-menu.png"}
width=800
height=600

# Only the program and the sample set are needed, not the tests.
bash "$source_dir/scripts/setup.sh"
# shellcheck source=lib/build-env.sh
source "$source_dir/scripts/lib/build-env.sh"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$build_jobs" --target tarnwick sample_data >/dev/null

work_dir=$(mktemp -d)
engine_pid=""
# shellcheck source=lib/x-session.sh
source "$source_dir/scripts/lib/x-session.sh"
cleanup() {
    [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null && wait "$engine_pid" 2>/dev/null || true
    stop_x_session
    rm -rf "$work_dir"
}
trap cleanup EXIT

start_x_session

mkdir -p "$work_dir/home/.tarnwick"
echo "resolution = ${width}x${height}:${width}x${height}" >"$work_dir/home/.tarnwick/tarnwick.cfg"

HOME="$work_dir/home" TARNWICK_DATA="$build_dir/sample" SDL_AUDIODRIVER=dummy "$build_dir/tarnwick" &
engine_pid=$!

window=$(find_program_window 60)
[ -n "$window" ] || { echo "The engine opened no window" >&2; exit 1; }
# The pointer rests on the picture, below the buttons, so the cursor shows as it does in play.
xdotool mousemove --window "$window" --sync $((width * 3 / 4)) $((height * 9 / 10))

# The menu is drawn once at start; wait until the window shows more than black and stays unchanged.
wait_for 60 window_is_settled "$window" "$work_dir/settled.ppm" || { echo "The main menu did not appear" >&2; exit 1; }

mkdir -p "$(dirname "$output")"
import -window "$window" "png:$output"
echo "Saved $output"
