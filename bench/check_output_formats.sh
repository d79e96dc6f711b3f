#!/usr/bin/env bash
# Smoke run of one benchmark program in each output format it offers (console, JSON, CSV), each benchmark briefly:
# fails when a run exits with an error (the CSV writer aborts on counters that differ between benchmarks), when a
# benchmark is missing from an output, or when a benchmark reports an error of its own.
# Usage: check_output_formats.sh BENCHMARK_PROGRAM
set -euo pipefail

program=$1
name=$(basename "$program")
output=$(mktemp)
json_output=$(mktemp)
trap 'rm -f "$output" "$json_output"' EXIT

if ! "$program" --benchmark_list_tests >"$output"; then
    echo "$name: listing the benchmarks failed" >&2
    exit 1
fi
mapfile -t benchmarks <"$output"
if [ "${#benchmarks[@]}" -eq 0 ]; then
    echo "$name: no benchmarks listed" >&2
    exit 1
fi

# Two runs cover the three writers: the console on standard output with JSON into a file, then CSV on standard
# output (each benchmark program that makes its data set once per run makes it twice, not three times).
check_complete() {
    local format=$1 file=$2
    for benchmark in "${benchmarks[@]}"; do
        if ! grep -qF -- "$benchmark" "$file"; then
            echo "$name: $benchmark is missing from the $format output" >&2
            exit 1
        fi
    done
    echo "$name: $format output complete (${#benchmarks[@]} benchmarks)"
}

run() {
    local status=0
    "$program" --benchmark_min_time=0.001 "$@" >"$output" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$name: the run with $* ended with status $status" >&2
        tail -n 5 "$output" >&2
        exit 1
    fi
}

run --benchmark_format=console --benchmark_out_format=json --benchmark_out="$json_output"
check_complete console "$output"
check_complete JSON "$json_output"
if grep -q '"error_occurred": true' "$json_output"; then
    echo "$name: a benchmark reported an error:" >&2
    grep -A1 '"error_occurred": true' "$json_output" >&2
    exit 1
fi
run --benchmark_format=csv
check_complete CSV "$output"
