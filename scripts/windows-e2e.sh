#!/usr/bin/env bash
# End to end under Wine in a private X server: tarnwick.exe from the unpacked zip shows the main menu on the sample
# data set, its frame equals the Linux program's frame for the same settings and data (outside the cursor), a click
# on a button is heard through SDL's disk audio driver, and closing the window ends the program with status 0,
# leaving tarnwick.cfg in %APPDATA%\tarnwick.
# Usage: scripts/windows-e2e.sh ZIP LINUX_TARNWICK      (WINEPREFIX names a prepared Wine prefix)
set -euo pipefail

zip=$(realpath "$1")
linux_program=$(realpath "$2")
: "${WINEPREFIX:?a prepared Wine prefix}"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/wine-env.sh
source "$source_dir/scripts/lib/wine-env.sh"
width=800
height=600

work_dir=$(mktemp -d)
program_pid=""
# shellcheck source=lib/x-session.sh
source "$source_dir/scripts/lib/x-session.sh"
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    stop_x_session
    rm -rf "$work_dir"
}
trap cleanup EXIT
fail() {
    echo "windows end to end: $*" >&2
    exit 1
}

start_x_session || fail "Xvfb did not start"

mkdir -p "$work_dir/zip"
(cd "$work_dir/zip" && cmake -E tar xf "$zip")
[ -f "$work_dir/zip/tarnwick.exe" ] || fail "the zip holds no tarnwick.exe"

# The settings folder: %APPDATA%\tarnwick, as Wine has no HOME for Windows programs.
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null)
settings_dir="$appdata_unix/tarnwick"
rm -rf "$settings_dir"
# tarnwick.key and tarnwick.log come from the program itself.
mkdir -p "$settings_dir" "$work_dir/linux-home/.tarnwick"
echo "resolution = ${width}x${height}:${width}x${height}" >"$settings_dir/tarnwick.cfg"
cp "$settings_dir/tarnwick.cfg" "$work_dir/linux-home/.tarnwick/tarnwick.cfg"

# The Linux program's frame, for the comparison: the same settings and the same data.
HOME="$work_dir/linux-home" TARNWICK_DATA="$work_dir/zip/sample" SDL_AUDIODRIVER=dummy "$linux_program" &
program_pid=$!
linux_window=$(find_program_window 60)
[ -n "$linux_window" ] || fail "the Linux program opened no window"
xdotool mousemove --window "$linux_window" --sync $((width * 3 / 4)) $((height * 9 / 10))
wait_for 60 window_is_settled "$linux_window" "$work_dir/linux.ppm" || fail "the Linux program showed no menu"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

# The Windows program, started from the unpacked zip as a user would, sound going to a file. env cannot call the
# wine shell function, so it runs the loader that works here.
(cd "$work_dir/zip" && exec env TARNWICK_DATA="$work_dir/zip/sample" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work_dir/audio.raw" "$TARNWICK_WINE" tarnwick.exe) &
program_pid=$!
window=$(find_program_window 120)
[ -n "$window" ] || fail "tarnwick.exe opened no window"
xdotool mousemove --window "$window" --sync $((width * 3 / 4)) $((height * 9 / 10))
wait_for 120 window_is_settled "$window" "$work_dir/windows.ppm" || fail "tarnwick.exe showed no menu"
echo "tarnwick.exe shows the menu"

# The frames, outside the cursor (a square around the pointer), are equal.
convert "$work_dir/linux.ppm" -fill black -draw "rectangle $((width * 3 / 4 - 8)),$((height * 9 / 10 - 8)) $((width * 3 / 4 + 64)),$((height * 9 / 10 + 64))" "$work_dir/linux-masked.ppm"
convert "$work_dir/windows.ppm" -fill black -draw "rectangle $((width * 3 / 4 - 8)),$((height * 9 / 10 - 8)) $((width * 3 / 4 + 64)),$((height * 9 / 10 + 64))" "$work_dir/windows-masked.ppm"
differing=$(compare -metric AE "$work_dir/linux-masked.ppm" "$work_dir/windows-masked.ppm" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the frame differs from the Linux program's in $differing pixels"
echo "the frame equals the Linux program's"

# A click on the first button is heard: the disk audio file gets samples that are not silent after the click.
audio_size() { stat -c %s "$work_dir/audio.raw" 2>/dev/null || echo 0; }
loud_samples_since() {
    tail -c +"$(($1 + 1))" "$work_dir/audio.raw" | od -An -v -td2 -w2 | awk '$1 > 500 || $1 < -500 { n++ } END { print n + 0 }'
}
click_is_heard() {
    heard=$(loud_samples_since "$before")
    [ "$heard" -gt 0 ]
}
before=$(audio_size)
heard=0
xdotool mousemove --window "$window" --sync $((width / 2)) $((height * 2 / 5)) click 1
wait_for 20 click_is_heard || fail "the click was not heard"
echo "the click is heard ($heard loud samples)"

# Closing the window ends the program with status 0 and leaves the settings.
xdotool key --window "$window" alt+F4
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] || fail "tarnwick.exe ended with status $status"
for file in tarnwick.cfg tarnwick.key tarnwick.log; do
    [ -f "$settings_dir/$file" ] || fail "no $file in %APPDATA%\\tarnwick"
done
echo "closing the window ends tarnwick.exe with status 0 and leaves tarnwick.cfg in %APPDATA%\\tarnwick"
