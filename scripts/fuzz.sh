#!/usr/bin/env bash
# Every fuzz target (fuzz/*_fuzz.cpp, built with clang's libFuzzer into build-fuzz/) for SECONDS seconds each, from
# its seed corpus in fuzz/corpus/TARGET, one target per processor at a time. New inputs go to a scratch corpus and
# crash files to a scratch directory: the seeds in the repository are only read. Fails when a target finds a fault.
#
# Usage: scripts/fuzz.sh [SECONDS]   (30 unless given, or TARNWICK_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=lib/build-env.sh
source scripts/lib/build-env.sh
jobs=$build_jobs
fuzz_seconds=${1:-${TARNWICK_FUZZ_SECONDS:-30}}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
root=$(pwd)
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
targets=()
for source in fuzz/*_fuzz.cpp; do
    target=$(basename "$source" .cpp)
    if [ ! -d "fuzz/corpus/$target" ]; then
        echo "$target has no seed corpus in fuzz/corpus/$target" >&2
        exit 1
    fi
    targets+=("$target")
done
# One target per processor at a time; each runs for the full time. New inputs go to a scratch corpus and crash
# files to the work directory; the seeds in the repository are only read.
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    mkdir -p "$work_dir/$target"
    (
        cd "$work_dir"
        status=0
        "$root/build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=60 \
            -print_final_stats=1 "$work_dir/$target" "$root/fuzz/corpus/$target" >"$work_dir/$target.log" 2>&1 ||
            status=$?
        echo "$status" >"$work_dir/$target.status"
    ) &
done
wait
failed=0
for target in "${targets[@]}"; do
    echo "--- $target"
    if [ "$(cat "$work_dir/$target.status")" != 0 ]; then
        tail -n 60 "$work_dir/$target.log"
        echo "$target found a fault" >&2
        failed=1
        continue
    fi
    grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units)" "$work_dir/$target.log" || true
done
if [ "$failed" != 0 ]; then
    exit 1
fi
