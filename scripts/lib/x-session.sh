# A private X server for the scripts that show the program in a window, and the waits around it (sourced, not run).
# The caller sets work_dir (a scratch directory) and calls stop_x_session when it ends, usually from its EXIT trap.

xvfb_pid=""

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

# Starts Xvfb on a free display (1280 x 1024, 24 bits) and exports DISPLAY. -noreset: otherwise the server resets
# when its last client leaves, and drops a client that connects meanwhile.
start_x_session() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work_dir/display" >"$work_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! wait_for 30 test -s "$work_dir/display"; then
        echo "Xvfb did not start" >&2
        cat "$work_dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$work_dir/display")"
}

stop_x_session() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    fi
    xvfb_pid=""
    return 0
}

# The id of the program's window once it is mapped, within the number of seconds; empty when none came.
find_program_window() {
    local seconds=$1
    timeout "$seconds" xdotool search --sync --name "tarnwick engine, version: " 2>/dev/null | head -n 1
}

# True once the window shows more than black and stays unchanged for half a second; its picture is then in OUT.
window_is_settled() {
    local window=$1 out=$2
    import -window "$window" -depth 8 "$out.1.ppm" 2>/dev/null || return 1
    sleep 0.5
    import -window "$window" -depth 8 "$out" 2>/dev/null || return 1
    awk -v mean="$(identify -format "%[fx:mean]" "$out")" 'BEGIN { exit !(mean > 0.02) }' && cmp -s "$out.1.ppm" "$out"
}
