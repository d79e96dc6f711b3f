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
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target tarnwick sample_data >/dev/null

work_dir=$(mktemp -d)
xvfb_pid=""
engine_pid=""
cleanup() {
    [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null && wait "$engine_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work_dir"
}
trap cleanup EXIT

# Polls a command every 0.2 s until it succeeds or the number of seconds passes.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.2
    done
}

# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work_dir/display" >"$work_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 30 test -s "$work_dir/display" || { echo "Xvfb did not start" >&2; cat "$work_dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work_dir/display")"

mkdir -p "$work_dir/home/.tarnwick"
echo "resolution = ${width}x${height}:${width}x${height}" >"$work_dir/home/.tarnwick/tarnwick.cfg"

HOME="$work_dir/home" TARNWICK_DATA="$build_dir/sample" SDL_AUDIODRIVER=dummy "$build_dir/tarnwick" &
engine_pid=$!

window=$(timeout 60 xdotool search --sync --name "tarnwick engine, version: " | head -n 1)
# The pointer rests on the picture, below the buttons, so the cursor shows as it does in play.
xdotool mousemove --window "$window" --sync $((width * 3 / 4)) $((height * 9 / 10))

# The menu is drawn once at start; wait until the window shows more than black and stays unchanged.
window_is_settled() {
    import -window "$window" -depth 8 "$work_dir/first.ppm" 2>/dev/null || return 1
    sleep 0.5
    import -window "$window" -depth 8 "$work_dir/second.ppm" 2>/dev/null || return 1
    local mean
    mean=$(identify -format "%[fx:mean]" "$work_dir/second.ppm")
    awk -v mean="$mean" 'BEGIN { exit !(mean > 0.02) }' && cmp -s "$work_dir/first.ppm" "$work_dir/second.ppm"
}
wait_for 60 window_is_settled || { echo "The main menu did not appear" >&2; exit 1; }

mkdir -p "$(dirname "$output")"
import -window "$window" "png:$output"
echo "Saved $output"
