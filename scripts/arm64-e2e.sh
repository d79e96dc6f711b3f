#!/usr/bin/env bash
# End to end under qemu-user in a private X server with openbox: the arm64 program shows the main menu on the sample
# data set in a window, and its frame equals the x86-64 program's for the same settings and data (outside the
# cursor); closing the window ends it with status 0.
# Usage: scripts/arm64-e2e.sh ARM64_TARNWICK SAMPLE_DIR X86_64_TARNWICK
set -euo pipefail

arm64_program=$(realpath "$1")
sample_dir=$(realpath "$2")
native_program=$(realpath "$3")
width=800
height=600

work_dir=$(mktemp -d)
xvfb_pid=""
openbox_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work_dir"
}
trap cleanup EXIT
fail() {
    echo "arm64 end to end: $*" >&2
    for log in "$work_dir"/*.log "$work_dir"/home-*/.tarnwick/tarnwick.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.3
    done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work_dir/display" >"$work_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 30 test -s "$work_dir/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work_dir/display")"
openbox >"$work_dir/openbox.log" 2>&1 &
openbox_pid=$!
openbox_is_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 30 openbox_is_up || fail "openbox did not start"

for home in home-x86 home-arm64; do
    mkdir -p "$work_dir/$home/.tarnwick"
    echo "resolution = ${width}x${height}:${width}x${height}" >"$work_dir/$home/.tarnwick/tarnwick.cfg"
done

# The window's picture once it shows more than black and stays unchanged for half a second.
window_is_settled() {
    local window=$1 out=$2
    import -window "$window" -depth 8 "$out.1.ppm" 2>/dev/null || return 1
    sleep 0.5
    import -window "$window" -depth 8 "$out" 2>/dev/null || return 1
    awk -v mean="$(identify -format "%[fx:mean]" "$out")" 'BEGIN { exit !(mean > 0.02) }' && cmp -s "$out.1.ppm" "$out"
}

# The program's window, polled: xdotool's own waiting gives up on an X error when a window it looks at goes away.
find_window() {
    window=$(xdotool search --name "tarnwick engine, version: " 2>/dev/null | head -n 1) || true
    [ -n "$window" ]
}

# Starts a program (the command line after the name), waits for its window and the settled menu with the pointer
# below the buttons, and saves the frame as NAME.ppm.
capture_menu() {
    local name=$1 limit=$2
    shift 2
    HOME="$work_dir/home-$name" TARNWICK_DATA="$sample_dir" SDL_AUDIODRIVER=dummy "$@" >"$work_dir/$name.log" 2>&1 &
    program_pid=$!
    wait_for "$limit" find_window || fail "the $name program opened no window"
    xdotool mousemove --window "$window" --sync $((width * 3 / 4)) $((height * 9 / 10))
    wait_for "$limit" window_is_settled "$window" "$work_dir/$name.ppm" || fail "the $name program showed no menu"
}

capture_menu x86 60 "$native_program"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

# The arm64 program under qemu-user: the arm64 dynamic loader and libraries come from Debian's arm64 packages.
capture_menu arm64 300 qemu-aarch64 "$arm64_program"
echo "the arm64 program shows the menu under qemu-user"

# The frames, outside the cursor (a square around the pointer), are equal.
cursor="rectangle $((width * 3 / 4 - 8)),$((height * 9 / 10 - 8)) $((width * 3 / 4 + 64)),$((height * 9 / 10 + 64))"
convert "$work_dir/x86.ppm" -fill black -draw "$cursor" "$work_dir/x86-masked.ppm"
convert "$work_dir/arm64.ppm" -fill black -draw "$cursor" "$work_dir/arm64-masked.ppm"
differing=$(compare -metric AE "$work_dir/x86-masked.ppm" "$work_dir/arm64-masked.ppm" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the frame differs from the x86-64 program's in $differing pixels"
echo "the frame equals the x86-64 program's"

# Closing the window ends the program with status 0.
xdotool key --window "$window" alt+F4
status=0
wait_for 120 sh -c "! kill -0 $program_pid 2>/dev/null" || fail "the arm64 program did not end after alt+F4"
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] || fail "the arm64 program ended with status $status"
echo "closing the window ends the arm64 program with status 0"
