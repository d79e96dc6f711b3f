#!/usr/bin/env bash
# The installer's pages under Wine, as a player clicks through them with the Enter key in a fresh Wine prefix and a
# private X server: each page is saved as a PNG (1-welcome.png ... 6-finish.png), the welcome and finish pages must
# differ from the others, and the finish page's offer, left ticked, must start tarnwick on the sample data set.
# Usage: scripts/windows-installer-pages.sh INSTALLER [OUTPUT_DIR]      (without OUTPUT_DIR, the pages are not kept)
set -euo pipefail

installer=$(realpath "$1")
output_dir=${2:-}
version=$(basename "$installer" | sed -E 's/^tarnwick-(.*)-win64\.exe$/\1/')

work_dir=$(mktemp -d)
xvfb_pid=""
installer_pid=""
cleanup() {
    [ -n "$installer_pid" ] && kill "$installer_pid" 2>/dev/null || true
    WINEPREFIX="$work_dir/prefix" wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work_dir"
}
trap cleanup EXIT
fail() {
    echo "windows installer pages: $*" >&2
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

export WINEPREFIX="$work_dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export SDL_AUDIODRIVER=dummy

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work_dir/display" >"$work_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 30 test -s "$work_dir/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work_dir/display")"
mkdir -p "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1

wine "$installer" &
installer_pid=$!
window=$(timeout 120 xdotool search --sync --name "^tarnwick $version Setup\$" | head -n 1)
[ -n "$window" ] || fail "the installer opened no window"

# The page once the window's picture differs from the previous page's and stays unchanged for half a second.
page_is_new() {
    local previous=$1 out=$2
    import -window "$window" -depth 8 "$out.1.png" 2>/dev/null || return 1
    sleep 0.5
    import -window "$window" -depth 8 "$out" 2>/dev/null || return 1
    cmp -s <(convert "$out.1.png" rgb:-) <(convert "$out" rgb:-) || return 1
    [ -z "$previous" ] || ! cmp -s <(convert "$previous" rgb:-) <(convert "$out" rgb:-)
}
previous=""
pages=(welcome licence folder start-menu installing finish)
for index in "${!pages[@]}"; do
    page="$work_dir/$((index + 1))-${pages[$index]}.png"
    # The progress page goes on to the last page by itself when the files are in place.
    [ "${pages[$index]}" = installing ] && continue
    wait_for 60 page_is_new "$previous" "$page" || fail "no page ${pages[$index]}"
    echo "page $((index + 1)): ${pages[$index]}"
    [ -z "$output_dir" ] || { mkdir -p "$output_dir" && cp "$page" "$output_dir/"; }
    previous=$page
    xdotool key --window "$window" Return
done

# Finish, with its offer ticked: the installer ends and tarnwick starts on the sample data set.
status=0
wait "$installer_pid" || status=$?
installer_pid=""
[ "$status" = 0 ] || fail "the installer ended with status $status"
game=$(timeout 120 xdotool search --sync --name "tarnwick engine, version: " | head -n 1)
[ -n "$game" ] || fail "the finish page's offer started no tarnwick"
# It shows the menu, which needs archives: without them the program would show a message box and end.
menu_is_shown() {
    import -window "$game" -depth 8 "$work_dir/game.1.ppm" 2>/dev/null || return 1
    sleep 0.5
    import -window "$game" -depth 8 "$work_dir/game.ppm" 2>/dev/null || return 1
    awk -v mean="$(identify -format "%[fx:mean]" "$work_dir/game.ppm")" 'BEGIN { exit !(mean > 0.02) }' &&
        cmp -s "$work_dir/game.1.ppm" "$work_dir/game.ppm"
}
wait_for 120 menu_is_shown || fail "tarnwick, started by the finish page, showed no menu"
[ -z "$output_dir" ] || convert "$work_dir/game.ppm" "$output_dir/7-started-on-sample.png"
xdotool key --window "$game" alt+F4
gone() { [ -z "$(xdotool search --name "tarnwick engine, version: " 2>/dev/null)" ]; }
wait_for 30 gone || fail "tarnwick, started by the finish page, did not close"
echo "the finish page started tarnwick on the sample data set"
