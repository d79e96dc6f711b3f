#!/usr/bin/env bash
# The README's test command, then the whole suite under the address and undefined-behaviour sanitizers,
# the threaded tests under the thread sanitizer, and every fuzz target for 30 s from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_seconds=${TARNWICK_FUZZ_SECONDS:-30}

section() {
    echo
    echo "=== $* ($(date -u +%H:%M:%S))"
}

section "README test command"
bash scripts/test.sh

section "Whole suite under the address and undefined-behaviour sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" --timeout 900

section "Threaded tests under the thread sanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target threaded_tests
ctest --preset tsan -j "$jobs" --timeout 900 -L threads

section "Fuzz targets, ${fuzz_seconds} s each from their seed corpora"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
root=$(pwd)
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
for source in fuzz/*_fuzz.cpp; do
    target=$(basename "$source" .cpp)
    corpus="$root/fuzz/corpus/$target"
    echo "--- $target"
    if [ ! -d "$corpus" ]; then
        echo "$target has no seed corpus in fuzz/corpus/$target" >&2
        exit 1
    fi
    # New inputs go to a scratch corpus and crash files to the work directory; the seeds in the repository are
    # only read.
    mkdir -p "$work_dir/$target"
    (cd "$work_dir" && "$root/build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -timeout=60 -print_final_stats=1 "$work_dir/$target" "$corpus" >"$work_dir/$target.log" 2>&1) || {
        tail -n 60 "$work_dir/$target.log"
        echo "$target found a fault" >&2
        exit 1
    }
    grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units)" "$work_dir/$target.log" || true
done

section "Done"
