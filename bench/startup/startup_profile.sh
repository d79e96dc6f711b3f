#!/usr/bin/env bash
# Where the engine's start-up work goes, in instructions (stable on a loaded machine, unlike wall-clock time): runs
# the engine on the sample set under callgrind in a private Xvfb at the given menu size, asks it to quit after the
# given number of seconds and prints the inclusive cost of each start-up step.
# Usage: bench/startup/startup_profile.sh BUILD_DIR [WIDTHxHEIGHT] [SECONDS]
set -euo pipefail

build_dir=$(cd "${1:?usage: $0 BUILD_DIR [WIDTHxHEIGHT] [SECONDS]}" && pwd)
size=${2:-800x600}
seconds=${3:-60}
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1280x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
display=""
for _ in $(seq 100); do
    display=$(head -n 1 "$work/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

mkdir -p "$work/home/.tarnwick"
echo "resolution = $size:$size" > "$work/home/.tarnwick/tarnwick.cfg"
timeout -s TERM "$seconds" env HOME="$work/home" DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    TARNWICK_DATA="$build_dir/sample" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$build_dir/tarnwick" >/dev/null 2>&1 || true

callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" 2>/dev/null |
    grep -E 'PROGRAM TOTALS|tarnwick.cpp:main |CoreInitializer::CoreInitializer|Display::setResolution|SDL_CreateRenderer |openArchives|AudioInitializer::AudioInitializer|CursorRestorer::CursorRestorer|HotKeysLoad|Game::MainMenu\(\) |getSprite\(|inflateGzip\(unsigned char const\*, unsigned long, InflateFailure|decodeImages\(std.*const&\) \[|Button::Button|SDL_RenderPresent |loadLanguageCatalogue|_dl_start |executeMusicTask' |
    sed -E 's/ \[[^]]*\]$//' | cut -c1-160
