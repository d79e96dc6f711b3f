#!/usr/bin/env bash
# Builds everything with the preset that scripts/build.sh takes (TARNWICK_PRESET, "default" unless set) and runs
# every test, the end-to-end suite included.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build"

bash "$source_dir/scripts/build.sh" "$build_dir"
cd "$source_dir"
# shellcheck source=lib/build-env.sh
source "$source_dir/scripts/lib/build-env.sh"
ctest --preset "${TARNWICK_PRESET:-default}" -j "$build_jobs" --timeout 600
