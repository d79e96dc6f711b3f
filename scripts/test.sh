#!/usr/bin/env bash
# Builds everything and runs every test, the end-to-end suite included.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build"

bash "$source_dir/scripts/build.sh" "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600
