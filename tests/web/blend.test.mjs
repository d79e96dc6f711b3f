// The pixel blend as the browser runs it: WebAssembly's 128-bit vectors (SIMD128), exact against the reference
// blend over every pair of source and target alpha and every alpha with every pair of colour bytes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, startServer } from './support.mjs';

let server;
let chromium;
before(async () => {
  server = await startServer();
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

test('the blend runs on SIMD128 and equals the reference blend for every pixel', async () => {
  const page = await chromium.browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  try {
    await page.goto(new URL('blend-check.html', server.url).href);
    const result = await page.evaluate(async () => {
      const blend = await window.blendCheck;
      return { target: blend.UTF8ToString(blend._blend_target_name()), mismatches: blend._blend_check_mismatches() };
    });
    assert.deepEqual(problems, []);
    assert.equal(result.target, 'WASM');
    assert.equal(result.mismatches, 0);
  } finally {
    await page.close();
  }
});
