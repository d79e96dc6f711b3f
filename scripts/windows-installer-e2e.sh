#!/usr/bin/env bash
# The installer under Wine, as a player meets it, in a fresh Wine prefix and a private X server: a silent install puts
# the zip's files into Program Files\tarnwick, with Start-menu entries for tarnwick.exe and the sample launcher and
# one entry in the list of installed programs; the Start-menu entries start the installed program, whose menu equals
# the Linux program's (outside the cursor) and which ends with status 0 when its window is closed; the next version,
# installed over it, leaves one entry; the silent uninstall removes the program's files, entries and registry keys
# and leaves the player's files (%APPDATA%\tarnwick, and archives put beside the program) as they were. Last, the
# installer once more, clicked through page by page: the finish page's offer, left ticked,
# starts tarnwick on the sample data set.
# Usage: scripts/windows-installer-e2e.sh ZIP INSTALLER NEXT_INSTALLER LINUX_TARNWICK [PAGES_DIR]
#   (ZIP and INSTALLER of one version; NEXT_INSTALLER the same files as a later version; PAGES_DIR, when given,
#   receives a picture of each page, 1-welcome.png ... 6-finish.png, and of the program it started)
set -euo pipefail

zip=$(realpath "$1")
installer=$(realpath "$2")
next_installer=$(realpath "$3")
linux_program=$(realpath "$4")
pages_dir=${5:-}
version=$(basename "$installer" | sed -E 's/^tarnwick-(.*)-win64\.exe$/\1/')
next_version=$(basename "$next_installer" | sed -E 's/^tarnwick-(.*)-win64\.exe$/\1/')
width=800
height=600

source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/wine-env.sh
source "$source_dir/scripts/lib/wine-env.sh"

work_dir=$(mktemp -d)
program_pid=""
# shellcheck source=lib/x-session.sh
source "$source_dir/scripts/lib/x-session.sh"
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    WINEPREFIX="$work_dir/prefix" wineserver -k 2>/dev/null || true
    stop_x_session
    rm -rf "$work_dir"
}
trap cleanup EXIT
trap 'echo "windows installer end to end: line $LINENO failed" >&2' ERR
fail() {
    echo "windows installer end to end: $*" >&2
    exit 1
}

# A prefix of its own, as on a machine that never had tarnwick. Wine's menu builder stays off: it would copy the
# Start-menu entries into this machine's own desktop menus.
export WINEPREFIX="$work_dir/prefix" WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export SDL_AUDIODRIVER=dummy

start_x_session || fail "Xvfb did not start"

mkdir -p "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1
# Windows' folders, as paths of this machine: 64-bit programs, 32-bit programs, all users' data, the user's data.
mapfile -t folders < <(wine cmd /c echo '%ProgramW6432%;%ProgramFiles(x86)%;%ProgramData%;%APPDATA%' 2>/dev/null |
    tr -d '\r' | tr ';' '\n' | while read -r folder; do winepath -u "$folder" 2>/dev/null; done)
[ "${#folders[@]}" = 4 ] || fail "Wine named no folders for Program Files, ProgramData and APPDATA"
program_files=${folders[0]}
program_files_x86=${folders[1]}
start_menu="${folders[2]}/Microsoft/Windows/Start Menu/Programs"
user_start_menu="${folders[3]}/Microsoft/Windows/Start Menu/Programs"
settings_dir="${folders[3]}/tarnwick"
install_dir="$program_files/tarnwick"
install_dir_windows='C:\Program Files\tarnwick'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

mkdir -p "$work_dir/zip"
(cd "$work_dir/zip" && cmake -E tar xf "$zip")

# The player's own folder before anything is installed: settings and the game's archives (here the sample set's).
mkdir -p "$settings_dir/data"
echo "resolution = ${width}x${height}:${width}x${height}" >"$settings_dir/tarnwick.cfg"
cp "$work_dir/zip/sample/data/"* "$settings_dir/data/"

# The entries of the list of installed programs (the 64-bit installer's view of the registry) named tarnwick.
installed_entries() {
    wine reg query "$uninstall_key" /s /reg:64 2>/dev/null | tr -d '\r' | awk '
        /^HKEY_/ { key = $0 }
        $1 == "DisplayName" && $3 == "tarnwick" { print key }'
}
check_entry() {
    local expected_version=$1 entries values
    entries=$(installed_entries)
    [ "$(grep -c . <<<"$entries")" = 1 ] || fail "the installed programs list $(grep -c . <<<"$entries") entries named tarnwick: $entries"
    # A key named with the version would be another key for the next version: its installer would not find this
    # one to replace it.
    [ "${entries##*\\}" = tarnwick ] || fail "the entry's key '${entries##*\\}' is not named tarnwick alone"
    values=$(wine reg query "$entries" /reg:64 2>/dev/null | tr -d '\r')
    value() { awk -v name="$1" '$1 == name { sub(/^[[:space:]]*[^[:space:]]+[[:space:]]+REG_[A-Z_]+[[:space:]]+/, ""); print }' <<<"$values"; }
    [ "$(value DisplayVersion)" = "$expected_version" ] ||
        fail "the entry's version is '$(value DisplayVersion)', not $expected_version"
    [ "$(value Publisher)" = "The tarnwick developers" ] || fail "the entry names no publisher"
    [ "$(value UninstallString)" = "\"$install_dir_windows\\Uninstall.exe\"" ] ||
        fail "the entry's uninstall command is '$(value UninstallString)'"
    echo "one entry among the installed programs: tarnwick $expected_version, The tarnwick developers, \"$install_dir_windows\\Uninstall.exe\""
}

# The installed files are the zip's, byte for byte, and the uninstaller.
check_files() {
    [ -f "$install_dir/Uninstall.exe" ] || fail "no Uninstall.exe in Program Files\\tarnwick"
    diff -r -x Uninstall.exe -x data "$work_dir/zip" "$install_dir" >&2 ||
        fail "Program Files\\tarnwick does not hold the zip's files"
    echo "Program Files\\tarnwick holds the zip's $(find "$work_dir/zip" -type f | wc -l) files and Uninstall.exe"
}

# The player's files, with their contents.
player_files() {
    (cd "$settings_dir" && find . -type f -exec sha256sum {} + | sort -k 2)
    [ ! -d "$install_dir/data" ] || (cd "$install_dir/data" && find . -type f -exec sha256sum {} + | sort -k 2)
}

# The frame without the square around the pointer, which rests at the same place in every window.
pointer_x=$((width * 3 / 4))
pointer_y=$((height * 9 / 10))
settled_frame() {
    local window=$1 out=$2
    # Without --sync: the pointer often rests there already, and --sync would wait for a move that never comes.
    xdotool mousemove --window "$window" "$pointer_x" "$pointer_y"
    wait_for 120 window_is_settled "$window" "$out.ppm" || return 1
    convert "$out.ppm" -fill black \
        -draw "rectangle $((pointer_x - 8)),$((pointer_y - 8)) $((pointer_x + 64)),$((pointer_y + 64))" "$out-masked.ppm"
}
frame_equals_linux() {
    local differing
    differing=$(compare -metric AE "$work_dir/linux-masked.ppm" "$1-masked.ppm" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "$2: the frame differs from the Linux program's in $differing pixels"
}
# The program's window, polled for: windows that come and go meanwhile (the console of the sample launcher's
# script) can make one search fail.
program_window() {
    local deadline=$((SECONDS + $1)) window
    until [ "$SECONDS" -ge "$deadline" ]; do
        window=$(xdotool search --name "tarnwick engine, version: " 2>/dev/null | head -n 1 || true)
        [ -z "$window" ] || { echo "$window" && return 0; }
        sleep 0.3
    done
    return 1
}
no_window() { [ -z "$(xdotool search --name "tarnwick engine, version: " 2>/dev/null)" ]; }

# The Linux program's frame on the same archives and settings.
mkdir -p "$work_dir/linux-home/.tarnwick"
cp "$settings_dir/tarnwick.cfg" "$work_dir/linux-home/.tarnwick/"
HOME="$work_dir/linux-home" TARNWICK_DATA="$work_dir/zip/sample" "$linux_program" &
program_pid=$!
linux_window=$(program_window 60 || true)
[ -n "$linux_window" ] || fail "the Linux program opened no window"
settled_frame "$linux_window" "$work_dir/linux" || fail "the Linux program showed no menu"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
wait_for 30 no_window || fail "the Linux program's window stayed"

# Both installers are 64-bit programs, as the programs they install: Wine's 64-bit loader runs them on any kernel.
for program in "$installer" "$next_installer"; do
    format=$(x86_64-w64-mingw32-objdump -f "$program" | sed -n 's/.*file format //p')
    [ "$format" = pei-x86-64 ] || fail "$(basename "$program") is a $format program, not a 64-bit one (pei-x86-64)"
done
echo "both installers are 64-bit Windows programs (pei-x86-64)"

# The silent install.
status=0
wine "$installer" /S || status=$?
[ "$status" = 0 ] || fail "the installer ended with status $status"
check_files
[ ! -e "$program_files_x86/tarnwick" ] || fail "the installer wrote into Program Files (x86)"
format=$(x86_64-w64-mingw32-objdump -f "$install_dir/Uninstall.exe" | sed -n 's/.*file format //p')
[ "$format" = pei-x86-64 ] || fail "the uninstaller is a $format program, not a 64-bit one"
check_entry "$version"
# Nothing under the 32-bit programs' view of the registry (WOW6432Node).
! wine reg query "$uninstall_key\\tarnwick" /reg:32 >/dev/null 2>&1 ||
    fail "the installer wrote the 32-bit view's list of installed programs"

# The Start-menu entries, for all users, point at the installed programs.
menu_dir="$start_menu/tarnwick"
[ -d "$menu_dir" ] || fail "no Start-menu folder tarnwick (the user's menu holds: $(ls "$user_start_menu" 2>&1))"
link_targets() { { strings -a "$1" && strings -a -e l "$1"; } | tr -d '\r'; }
for entry in "tarnwick:tarnwick.exe" "tarnwick on the sample data:tarnwick-sample.cmd" "Uninstall:Uninstall.exe"; do
    link="$menu_dir/${entry%%:*}.lnk"
    [ -f "$link" ] || fail "no Start-menu entry '${entry%%:*}'"
    link_targets "$link" | grep -qixF "$install_dir_windows\\${entry#*:}" ||
        fail "the Start-menu entry '${entry%%:*}' does not point at $install_dir_windows\\${entry#*:}"
done
echo "the Start-menu folder tarnwick holds: $(cd "$menu_dir" && ls | paste -s -d ',' | sed 's/,/, /g')"

# The player starts tarnwick from the Start menu: it finds the archives in %APPDATA%\tarnwick\data.
wine start /wait /unix "$menu_dir/tarnwick.lnk" &
program_pid=$!
window=$(program_window 120 || true)
[ -n "$window" ] || fail "the Start-menu entry tarnwick opened no window"
settled_frame "$window" "$work_dir/installed" || fail "the installed tarnwick.exe showed no menu"
frame_equals_linux "$work_dir/installed" "the installed tarnwick.exe"
xdotool key --window "$window" alt+F4
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] || fail "the installed tarnwick.exe ended with status $status"
echo "the Start-menu entry tarnwick shows the Linux program's menu; closing the window ends it with status 0"
wait_for 30 no_window || fail "the installed program's window stayed"

# And on the sample data set: the launcher starts the program and ends at once.
wine start /wait /unix "$menu_dir/tarnwick on the sample data.lnk" >/dev/null 2>&1 &
launcher_pid=$!
window=$(program_window 120 || true)
[ -n "$window" ] || fail "the Start-menu entry 'tarnwick on the sample data' opened no window"
settled_frame "$window" "$work_dir/sample" || fail "tarnwick on the sample data showed no menu"
frame_equals_linux "$work_dir/sample" "tarnwick on the sample data"
xdotool key --window "$window" alt+F4
wait_for 30 no_window || fail "the window of tarnwick on the sample data stayed"
wait "$launcher_pid" || fail "the launcher of the sample data ended with status $?"
echo "the Start-menu entry 'tarnwick on the sample data' shows the same menu and closes"

# Archives a player put beside the program, as the README allows.
mkdir -p "$install_dir/data"
cp "$work_dir/zip/sample/data/"* "$install_dir/data/"
before_upgrade=$(player_files)

# The next version over this one: its installer removes the older one first, silently, and leaves one entry.
status=0
wine "$next_installer" /S || status=$?
[ "$status" = 0 ] || fail "the next version's installer ended with status $status"
check_files
check_entry "$next_version"
[ "$(player_files)" = "$before_upgrade" ] || fail "the upgrade changed the player's files"
echo "the next version installed over it leaves the player's files as they were"

# The silent uninstall: the uninstaller copies itself away and ends at once; its copy does the work.
wine "$install_dir_windows\\Uninstall.exe" /S
uninstalled() {
    [ ! -e "$install_dir/Uninstall.exe" ] && [ ! -e "$menu_dir" ] && [ -z "$(installed_entries)" ] &&
        ! wine reg query 'HKLM\Software\The tarnwick developers\tarnwick' /reg:64 >/dev/null 2>&1
}
wait_for 120 uninstalled || fail "the uninstaller left the program's files, its Start-menu entries or its registry keys"
left=$(cd "$install_dir" && find . -type f | sort | paste -s -d ' ')
[ "$left" = "./data/music.q7r ./data/valdmoor.q7r" ] || fail "Program Files\\tarnwick still holds: $left"
[ "$(player_files)" = "$before_upgrade" ] || fail "the uninstaller changed the player's files"
[ "$(cd "$settings_dir" && find . -type f | sort | paste -s -d ' ')" != "" ] || fail "no player's files left"
echo "the silent uninstall removes the program, its entries and keys, and leaves %APPDATA%\\tarnwick ($(cd "$settings_dir" && find . -type f | sort | sed 's|^\./||' | paste -s -d ' ')) and the archives beside the program"

# The installer's pages, as a player clicks through them. Only the sample set holds archives now, so the program
# that the last page starts shows the menu only when it was started on the sample set.
rm -rf "$settings_dir/data" "$install_dir"
wine "$installer" &
program_pid=$!
installer_window=$(timeout 120 xdotool search --sync --name "^tarnwick $version Setup\$" 2>/dev/null | head -n 1 || true)
[ -n "$installer_window" ] || fail "the installer opened no window"
# The page once the window's picture differs from the previous page's and stays unchanged for half a second.
page_is_new() {
    local previous=$1 out=$2
    import -window "$installer_window" -depth 8 "$out.1.png" 2>/dev/null || return 1
    sleep 0.5
    import -window "$installer_window" -depth 8 "$out" 2>/dev/null || return 1
    cmp -s <(convert "$out.1.png" rgb:-) <(convert "$out" rgb:-) || return 1
    [ -z "$previous" ] || ! cmp -s <(convert "$previous" rgb:-) <(convert "$out" rgb:-)
}
# The first and the last page have the picture down their left side; the progress page between them does not.
left_side() { convert "$1" -format '%[pixel:p{30,150}]' info:; }
is_last_page() { page_is_new "$@" && [ "$(left_side "$2")" = "$(left_side "$work_dir/1-welcome.png")" ]; }
previous=""
pages=(welcome licence folder start-menu installing finish)
for index in "${!pages[@]}"; do
    # The progress page goes on to the last page by itself once the files are in place.
    [ "${pages[$index]}" = installing ] && continue
    page="$work_dir/$((index + 1))-${pages[$index]}.png"
    check=page_is_new
    [ "${pages[$index]}" != finish ] || check=is_last_page
    wait_for 60 "$check" "$previous" "$page" || fail "the installer showed no page ${pages[$index]}"
    [ -z "$pages_dir" ] || { mkdir -p "$pages_dir" && cp "$page" "$pages_dir/"; }
    previous=$page
    # The page's default button (Next, I Agree, Install, Finish) sits at the same place on every page; a click
    # reaches it whichever window has the keyboard.
    eval "$(xdotool getwindowgeometry --shell "$installer_window")"
    xdotool mousemove --window "$installer_window" $((WIDTH * 728 / 1000)) $((HEIGHT * 936 / 1000)) click 1
done
installer_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for 60 installer_ended || fail "the installer did not end on its last page's button"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] || fail "the installer, clicked through, ended with status $status"
window=$(program_window 120 || true)
[ -n "$window" ] || fail "the finish page's offer started no tarnwick"
settled_frame "$window" "$work_dir/offered" || fail "tarnwick, started by the finish page, showed no menu"
frame_equals_linux "$work_dir/offered" "tarnwick, started by the finish page"
[ -z "$pages_dir" ] || convert "$work_dir/offered.ppm" "$pages_dir/7-started-on-the-sample-data.png"
xdotool key --window "$window" alt+F4
wait_for 30 no_window || fail "tarnwick, started by the finish page, did not close"
echo "the installer's pages, clicked through, end with tarnwick on the sample data set"
