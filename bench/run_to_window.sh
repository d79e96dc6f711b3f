#!/usr/bin/env bash
# How long a player waits: clones the commit checked out into a new folder and times scripts/run.sh there, from the
# start to the engine's window on a private X server (the Debian packages already installed; compiled for real,
# with an empty compiler cache). Prints the seconds and the number of compilations; the clone is removed.
#
# Usage: bench/run_to_window.sh   (TARNWICK_JOBS limits the parallel compiles, as in every build script)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work_dir=$(mktemp -d)
run_pid=""
# shellcheck source=../scripts/lib/x-session.sh
source "$source_dir/scripts/lib/x-session.sh"
cleanup() {
    [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null || true
    stop_x_session
    rm -rf "$work_dir"
}
trap cleanup EXIT

git clone --quiet --no-hardlinks "$source_dir" "$work_dir/tarnwick"
git -C "$work_dir/tarnwick" -c advice.detachedHead=false checkout --quiet "$(git -C "$source_dir" rev-parse HEAD)"
start_x_session
mkdir -p "$work_dir/home"
started=$(date +%s.%N)
HOME=$work_dir/home TARNWICK_CCACHE_DIR=$work_dir/ccache SDL_AUDIODRIVER=dummy \
    bash "$work_dir/tarnwick/scripts/run.sh" >"$work_dir/run.log" 2>&1 &
run_pid=$!
window_shown() { xdotool search --onlyvisible --name tarnwick >/dev/null 2>&1; }
if ! wait_for 1800 window_shown; then
    echo "no window within 30 minutes; the end of the log:" >&2
    tail -n 40 "$work_dir/run.log" >&2
    exit 1
fi
finished=$(date +%s.%N)
compiles=$(grep -c -E '(Building|Compiling) (C|CXX) object' "$work_dir/run.log" || true)
awk -v a="$started" -v b="$finished" -v c="$compiles" -v j="${TARNWICK_JOBS:-$(nproc)}" \
    'BEGIN { printf "fresh clone to the window: %.1f s, %d compilations, %d jobs\n", b - a, c, j }'
