#!/usr/bin/env bash
# The whole suite under the address and undefined-behaviour sanitizers (build-asan/), then the tests whose code runs
# on several threads under the thread sanitizer (build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/build-env.sh
source scripts/lib/build-env.sh
jobs=$build_jobs

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" --timeout 900

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target threaded_tests
ctest --preset tsan -j "$jobs" --timeout 900 -L threads
