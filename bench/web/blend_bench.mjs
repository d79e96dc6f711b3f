// The pixel blend in headless Chromium against the page's own copy of the same frame: blending an 800 x 600 frame
// (WebAssembly SIMD128) and TypedArray.set of the frame's 800 x 600 pixels within the module's memory, taken in
// turns in the same page, each many times; prints the median times and the median of the ratio within each round
// (which the machine's drift over the run moves less than the ratio of the two medians).
// Usage (after scripts/web.sh, from tests/web where puppeteer-core is installed):
//   node ../../bench/web/blend_bench.mjs [ROUNDS]
import { launchBrowser, startServer } from '../../tests/web/support.mjs';

const rounds = Number(process.argv[2] ?? 15);
const server = await startServer();
const chromium = await launchBrowser();
try {
  const page = await chromium.browser.newPage();
  await page.goto(new URL('blend-check.html', server.url).href);
  const result = await page.evaluate(async (roundCount) => {
    const blend = await window.blendCheck;
    const pixels = blend._blend_frame_prepare();
    const target = blend.HEAPU32.subarray(blend._blend_frame_target() / 4, blend._blend_frame_target() / 4 + pixels);
    const background = blend.HEAPU32.subarray(blend._blend_frame_background() / 4,
      blend._blend_frame_background() / 4 + pixels);
    const repeats = 50;
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const copyTimes = [];
    const blendTimes = [];
    // Warm-up: both paths compiled by the engine's optimising tier before the timed rounds.
    for (let i = 0; i < 200; ++i) {
      target.set(background);
      blend._blend_frame();
    }
    for (let round = 0; round < roundCount; ++round) {
      let start = performance.now();
      for (let i = 0; i < repeats; ++i) {
        target.set(background);
      }
      copyTimes.push((performance.now() - start) / repeats);
      start = performance.now();
      for (let i = 0; i < repeats; ++i) {
        blend._blend_frame();
      }
      blendTimes.push((performance.now() - start) / repeats);
    }
    const ratios = blendTimes.map((time, round) => time / copyTimes[round]);
    return {
      target: blend.UTF8ToString(blend._blend_target_name()), copy: median(copyTimes), blend: median(blendTimes),
      ratio: median(ratios),
    };
  }, rounds);
  console.log(`blend (${result.target}): ${(result.blend * 1000).toFixed(0)} us per frame; ` +
    `TypedArray.set: ${(result.copy * 1000).toFixed(0)} us per frame; median ratio within a round ` +
    `${result.ratio.toFixed(2)}`);
} finally {
  await chromium.close();
  server.stop();
}
