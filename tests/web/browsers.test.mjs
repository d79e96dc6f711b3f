// The site in three browser engines (Chromium, Firefox, WebKitGTK), each served with the isolation headers and by
// a plain server without them, and Firefox once more with WebGL off. In every case, on a fresh profile: the engine
// starts, the canvas equals the native program's first frame, a button's press and release are seen on the canvas,
// and the page has no error.
//
// A case whose browser lacks what the engine needs today (shared memory, WebGL) and whose page shows exactly the
// known signature of that gap (the SharedArrayBuffer error; a canvas that stays empty) is skipped with its reason
// printed; any other outcome is a pass or a failure. The skip ends by itself once the page starts without that
// capability, and never covers a site that ships a build without threads: the page that picks that build is also
// the one that draws without WebGL, so there every case must pass.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { launchEngine, openSite, pageState, probeCapabilities, waitForCanvas } from './engines.mjs';
import { FRAMES_DIR, LINUX_POINTER, SITE_DIR, compareFrames, cursorArea, menuLayout, readPpm, startServer } from './support.mjs';

const layout = menuLayout();
const normalFrame = readPpm(join(FRAMES_DIR, 'menu-normal.ppm'));
const linuxFrame = readPpm(join(FRAMES_DIR, 'linux-menu.ppm'));

// The engine builds the site ships: a second one besides tarnwick.wasm is the build for pages without shared memory.
const engineBuilds = Object.keys(JSON.parse(readFileSync(join(SITE_DIR, 'site.json'), 'utf8')).files)
  .filter((name) => name.endsWith('.wasm'));
const hasThreadlessBuild = engineBuilds.length > 1;

const cases = [
  { engine: 'chromium', server: 'isolated' },
  { engine: 'chromium', server: 'plain' },
  { engine: 'firefox', server: 'isolated' },
  { engine: 'firefox', server: 'plain' },
  { engine: 'firefox', server: 'isolated', options: { webgl: false } },
  { engine: 'webkit', server: 'isolated' },
  { engine: 'webkit', server: 'plain' },
];

// Why a case that did not start is skipped, or null when its failure stands: the browser lacks the capability
// and the page shows that gap's known signature, or names the capability itself in its message.
function pendingReason(capabilities, state, problems) {
  const reasons = [];
  const sharedMemory = capabilities.isolated && capabilities.sharedMemory;
  const noticed = problems.some((problem) => /SharedArrayBuffer/.test(problem)) ||
    /SharedArrayBuffer|shared memory|cross-origin isolat/i.test(state.message);
  if (!sharedMemory && !hasThreadlessBuild && noticed) {
    reasons.push(`no shared memory (crossOriginIsolated ${capabilities.isolated}, SharedArrayBuffer ` +
      `${capabilities.sharedMemory ? 'present' : 'missing'}) and the site has no build without threads`);
  }
  const emptyCanvas = state.canvas !== null && (state.canvas[0] === 0 || state.canvas[1] === 0);
  if (!capabilities.webgl && !hasThreadlessBuild && (emptyCanvas || /WebGL/.test(state.message))) {
    reasons.push(`no WebGL and the page ${/WebGL/.test(state.message) ? 'says so' : 'leaves the canvas empty'} ` +
      '(the site has no build without threads)');
  }
  return reasons.length > 0 ? reasons.join('; ') : null;
}

const servers = {};
const outcomes = [];
before(async () => {
  servers.isolated = await startServer();
  servers.plain = await startServer(SITE_DIR, { plain: true });
});
after(async () => {
  await servers.isolated?.stop();
  await servers.plain?.stop();
  console.log('browser cases:\n' + outcomes.map((line) => '  ' + line).join('\n'));
});

describe('the site in three browser engines', () => {
  for (const { engine, server, options } of cases) {
    const title = `${engine}${options?.webgl === false ? ' without WebGL' : ''}, ${server === 'plain'
      ? 'a plain server without isolation headers' : 'served with the isolation headers'}`;
    test(`${title}: starts, shows the native first frame, sees a click, no error`, async (t) => {
      const launched = await launchEngine(engine, options);
      const label = `${title} (${launched.version})`;
      const { page } = launched;
      try {
        const started = Date.now();
        await openSite(launched, servers[server].url);
        const capabilities = await probeCapabilities(page);
        t.diagnostic(`${label}: ${JSON.stringify(capabilities)}`);
        // Each server is what it says: the isolation headers make the page cross-origin isolated (on a first
        // visit nothing else can), their absence leaves it not.
        assert.equal(capabilities.isolated, server === 'isolated', 'cross-origin isolation');

        // A start that shows a known gap for three seconds in a row will not go on: no need to wait longer.
        let gapSince = null;
        const gapStays = async () => {
          const gap = pendingReason(capabilities, await pageState(page), await page.errors());
          gapSince = gap ? gapSince ?? Date.now() : null;
          return gapSince !== null && Date.now() - gapSince >= 3000;
        };
        const first = await waitForCanvas(page, normalFrame, LINUX_POINTER, [cursorArea(LINUX_POINTER)],
          compareFrames, engine === 'webkit' ? 45000 : 30000, gapStays);
        if (first.count !== 0) {
          const state = await pageState(page);
          const errors = await page.errors();
          const reason = pendingReason(capabilities, state, errors);
          if (reason) {
            const line = `${label}: SKIPPED, ${reason}; the page: ${JSON.stringify(state)}; ` +
              `errors: ${JSON.stringify(errors)}`;
            outcomes.push(line);
            t.skip(line);
            return;
          }
          assert.fail(`the menu did not appear: ${first.first}; the page: ${JSON.stringify(state)}; ` +
            `errors: ${JSON.stringify(errors)}`);
        }
        const firstFrameMs = Date.now() - started;
        const native = compareFrames(await page.frame(), linuxFrame, [cursorArea(LINUX_POINTER)]);
        assert.equal(native.count, 0, 'the page differs from the native window: ' + native.first);

        // A button's press and release: its pressed look while the button is held, its highlighted look after.
        const button = layout.buttons[0];
        const centre = { x: button.centre[0], y: button.centre[1] };
        const ignored = [cursorArea(centre)];
        const highlighted = readPpm(join(FRAMES_DIR, button.highlighted));
        const seen = (expected) => waitForCanvas(page, expected, centre, ignored, compareFrames, 15000);
        assert.equal((await seen(highlighted)).count, 0, `${button.caption} highlighted`);
        await page.down();
        const pressed = await seen(readPpm(join(FRAMES_DIR, button.pressed)));
        assert.equal(pressed.count, 0, `${button.caption} pressed: ${pressed.first}`);
        await page.up();
        const released = await seen(highlighted);
        assert.equal(released.count, 0, `${button.caption} released: ${released.first}`);

        assert.deepEqual(await page.errors(), []);
        outcomes.push(`${label}: passed, first menu frame ${firstFrameMs} ms after the navigation began`);
      } catch (error) {
        outcomes.push(`${label}: FAILED, ${error.message.split('\n')[0]}`);
        throw error;
      } finally {
        await launched.close();
      }
    });
  }
});
