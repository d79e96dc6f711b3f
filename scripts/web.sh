#!/usr/bin/env bash
# Builds the engine for web browsers and tests it in Chromium, Firefox ESR and WebKitGTK's MiniBrowser:
#   installs what is missing (Debian's emscripten and, for the tests, chromium, firefox-esr, WebKitGTK and its
#   WebDriver; the native build's packages), builds SDL2, SDL2_mixer and zlib for the web (scripts/deps.sh web, cached), builds the native
#   sample data set and the frames the page must show, builds the site into build-web/ (the engine built twice: with
#   threads, for pages that are cross-origin isolated, and without) and runs the browser tests (tests/web).
# Then `node build-web/serve.mjs` serves the site at http://127.0.0.1:8080/.
# TARNWICK_WEB_SKIP_TESTS=1 builds the site only, and installs no browser.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
native_dir="$source_dir/build"
web_dir="$source_dir/build-web"
frames_dir="$web_dir/test-frames"
started=$SECONDS

section() { echo "== web: $* ($((SECONDS - started)) s)"; }

# shellcheck source=lib/build-env.sh
source "$source_dir/scripts/lib/build-env.sh"
# shellcheck source=lib/packages.sh
source "$source_dir/scripts/lib/packages.sh"

section "installing what is missing"
bash "$source_dir/scripts/setup.sh"
# The site needs Emscripten (which runs on Node.js), brotli and gzip; the browser tests also Chromium, npm for their
# driver, Firefox ESR and WebKitGTK, which are installed only when the tests run.
run_tests=1
[ "${TARNWICK_WEB_SKIP_TESTS:-0}" = 1 ] && run_tests=0
missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v node >/dev/null || missing+=(nodejs)
command -v brotli >/dev/null || missing+=(brotli)
command -v gzip >/dev/null || missing+=(gzip)
if [ "$run_tests" = 1 ]; then
    command -v chromium >/dev/null || missing+=(chromium)
    command -v npm >/dev/null || missing+=(npm)
fi
# Chromium and Node.js's npm are asked for by their commands: a machine may have them from elsewhere (Node.js's own
# packages bring npm, which Debian's npm package would conflict with).
install_packages --with-recommends "${missing[@]}"
if [ "$run_tests" = 1 ]; then
    # The browser tests' other two engines, each in a window of a private X server: Firefox ESR (driven through
    # WebDriver BiDi) and WebKitGTK's MiniBrowser (in libwebkit2gtk-4.1-0) with its WebDriver; dbus-run-session
    # gives MiniBrowser a session bus, Mesa's software GL their WebGL.
    mapfile -t missing < <(missing_packages firefox-esr libwebkit2gtk-4.1-0 webkit2gtk-driver dbus-daemon \
        libgl1-mesa-dri xvfb)
    install_packages "${missing[@]}"
fi
# Debian's emscripten tools find their node modules there when the machine's node is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

section "SDL2, SDL2_mixer, zlib and Highway for the web"
mapfile -t prefixes < <(bash "$source_dir/scripts/deps.sh" web)
[ ${#prefixes[@]} -eq 4 ] || { echo "scripts/deps.sh web did not give four prefixes" >&2; exit 1; }

if [ "$run_tests" = 0 ]; then
    # The site needs the native kit and sample data set alone.
    section "the native sample data set"
    cmake -S "$source_dir" -B "$native_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    nice -n 10 cmake --build "$native_dir" -j "$build_jobs" --target q7r-kit sample_data
else
    section "the native sample data set, its menu frames and the native window"
    cmake -S "$source_dir" -B "$native_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$native_dir" -j "$build_jobs" --target tarnwick q7r-kit sample_data menu_frames_writer
    rm -rf "$frames_dir"
    mkdir -p "$frames_dir"
    "$native_dir/tests/menu_frames_writer" "$frames_dir"
    # A music archive without the menu's music, so that the sound tests hear the clicks alone.
    mkdir -p "$frames_dir/quiet/entries"
    echo "no music" >"$frames_dir/quiet/entries/readme.q7d"
    "$native_dir/tools/q7r-kit" pack "$frames_dir/quiet/entries" "$frames_dir/quiet/music.q7r" >/dev/null
    bash "$source_dir/scripts/screenshot.sh" "$frames_dir/linux-menu.png" >/dev/null
    convert "$frames_dir/linux-menu.png" -depth 8 "ppm:$frames_dir/linux-menu.ppm"
fi

section "the site"
emcmake cmake -S "$source_dir" -B "$web_dir" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WEB_ZLIB="${prefixes[0]}" \
    -DTARNWICK_WARNINGS_AS_ERRORS=ON \
    -DTARNWICK_WEB_SDL2="${prefixes[1]}" -DTARNWICK_WEB_MIXER="${prefixes[2]}" -DTARNWICK_WEB_HWY="${prefixes[3]}" \
    -DTARNWICK_WEB_SAMPLE_DIR="$native_dir/sample" -DTARNWICK_WEB_KIT="$native_dir/tools/q7r-kit" >/dev/null
site_targets=(tarnwick blend_check asset_memory_check)
[ "$run_tests" = 0 ] && site_targets=(tarnwick)
cmake --build "$web_dir" -j "$build_jobs" --target "${site_targets[@]}"

# What a browser receives: each file's own size and, where stored, its brotli and gzip forms.
for name in tarnwick.wasm tarnwick.js tarnwick-threadless.wasm tarnwick-threadless.js sample/valdmoor.q7r \
    sample/music.q7r; do
    line="$name: $(stat -c %s "$web_dir/$name") bytes"
    for suffix in br gz; do
        [ -f "$web_dir/$name.$suffix" ] && line+=", $(stat -c %s "$web_dir/$name.$suffix") as .$suffix"
    done
    echo "$line"
done

if [ "$run_tests" = 0 ]; then
    echo "The site is in $web_dir: node $web_dir/serve.mjs"
    exit 0
fi

section "browser tests"
cd "$source_dir/tests/web"
# puppeteer-core drives Debian's chromium and firefox-esr and downloads no browser. The engines that need a window
# get one of their own private X server (tests/web/engines.mjs) when no DISPLAY is set.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null
TARNWICK_WEB_SITE="$web_dir" TARNWICK_WEB_FRAMES="$frames_dir" TARNWICK_WEB_SAMPLE="$native_dir/sample/data" \
    TARNWICK_WEB_KIT="$native_dir/tools/q7r-kit" CHROMIUM=$(command -v chromium) FIREFOX=$(command -v firefox-esr) \
    node --test --test-concurrency=1
section "done"
