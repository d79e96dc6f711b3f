#!/usr/bin/env bash
# The soak run: builds the program and its driver, then runs the program under Xvfb and openbox for MINUTES minutes
# with a seeded random hand, and prints a table of its resident memory, threads, descriptors, ERROR lines and
# clicks every half minute. Exits non-zero when, after a one-minute warm-up, settled resident memory rises more
# than 2 MB above the most the program held during the warm-up, threads or descriptors grow at all, an ERROR line
# appears, a click is lost or the final frame is wrong.
#
# Usage: scripts/soak.sh MINUTES [SEED]   (build directory: TARNWICK_BUILD_DIR, build/ by default)
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 MINUTES [SEED]" >&2
    exit 2
fi
minutes=$1
seed=${2:-1}

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWICK_BUILD_DIR:-"$source_dir/build"}

bash "$source_dir/scripts/setup.sh"
# shellcheck source=lib/build-env.sh
source "$source_dir/scripts/lib/build-env.sh"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" -j "$build_jobs" --target tarnwick soak_driver

# The driver runs a copy of the program, so that a rebuild during a long run does not replace it.
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cp "$build_dir/tarnwick" "$run_dir/tarnwick"
"$build_dir/tests/soak_driver" "$minutes" --seed "$seed" --program "$run_dir/tarnwick"
