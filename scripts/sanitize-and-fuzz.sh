#!/usr/bin/env bash
# The README's test command, a 2-minute soak run of the program, then the whole suite under the address and
# undefined-behaviour sanitizers, the threaded tests under the thread sanitizer, every fuzz target for 30 s from
# its seed corpus, the web build in headless Chromium, the Windows build under Wine, and the 64-bit ARM build under
# qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_seconds=${TARNWICK_FUZZ_SECONDS:-30}
soak_minutes=${TARNWICK_SOAK_MINUTES:-2}

# Each section prints when it starts; the time each took is printed at its end and again in a summary.
section_name=""
section_start=$SECONDS
summary=""
finish_section() {
    if [ -n "$section_name" ]; then
        local took=$((SECONDS - section_start))
        local line
        line=$(printf '%4d:%02d  %s' $((took / 60)) $((took % 60)) "$section_name")
        echo "--- took ${line}"
        summary+="${line}"$'\n'
    fi
}
section() {
    finish_section
    section_name=$*
    section_start=$SECONDS
    echo
    echo "=== $* ($(date -u +%H:%M:%S), load average $(cut -d ' ' -f 1-3 /proc/loadavg))"
}

section "README test command"
bash scripts/test.sh

# On the build that the test command made (soak.sh only builds what is missing).
section "Soak run of the program, ${soak_minutes} minutes"
TARNWICK_BUILD_DIR=build bash scripts/soak.sh "$soak_minutes"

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

section "Web build in headless Chromium"
bash scripts/web.sh

section "Windows build, its tests under Wine and its packages"
bash scripts/windows.sh

section "64-bit ARM Linux build, its tests and its menu under qemu-user, and its package"
bash scripts/arm64.sh

finish_section
echo
echo "=== Done ($(date -u +%H:%M:%S)); minutes per section:"
printf '%s' "$summary"
