// The sample set in pieces: the engine starts on the pieces that the first frame reads, the music and the other
// sizes' pictures arrive later, and a read of a piece that has not arrived waits for it; behind a proxy that holds
// those pieces back, as a slow network would.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  FRAMES_DIR, SETTINGS_FILE, SITE_DIR, canvasBox, launchBrowser, menuLayout, moveTo, openPage, readPpm,
  startCountingProxy, startServer, waitForFrame, waitForRuntime, writePageFile,
} from './support.mjs';

const layout = menuLayout();
const normalFrame = readPpm(join(FRAMES_DIR, 'menu-normal.ppm'));
const AWAY = { x: layout.away[0], y: layout.away[1] };
const site = JSON.parse(readFileSync(join(SITE_DIR, 'site.json'), 'utf8'));
const pieces = site.archives.flatMap((archive) => archive.pieces);
function piecePaths(group) {
  return new Set(pieces.filter((piece) => piece.group === group).map((piece) => '/' + piece.file));
}
const HELD_MS = 2000;

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

describe('the sample set in pieces', () => {
  test('the site lists every archive as pieces, the music among those fetched after the first frame', () => {
    assert.deepEqual(site.archives.map((archive) => archive.name), ['valdmoor.q7r', 'music.q7r']);
    for (const archive of site.archives) {
      const whole = readFileSync(join(SITE_DIR, 'sample', archive.name));
      assert.equal(archive.size, whole.length);
      for (const piece of archive.pieces) {
        assert.ok(site.files[piece.file], piece.file + ' is not a site file');
        const bytes = readFileSync(join(SITE_DIR, piece.file));
        assert.ok(bytes.equals(whole.subarray(piece.offset, piece.offset + piece.size)), piece.file);
      }
    }
    assert.ok(piecePaths('ahead').size > 0 && [...piecePaths('ahead')].every((path) => path.includes('music.q7r')));
  });

  test('the first frame comes before the music\'s pieces, and the music then plays', async () => {
    const server = await startServer();
    const ahead = piecePaths('ahead');
    const proxy = await startCountingProxy(server.url, 0, { delayMs: (path) => (ahead.has(path) ? HELD_MS : 0) });
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    try {
      const page = await openPage(context, proxy.url, problems);
      await waitForRuntime(page);
      await page.waitForFunction(() => TarnwickPieces.log.arrivals.some((piece) => piece.group === 'ahead'),
        { timeout: 30000 });
      const { firstDraw, music } = await page.evaluate(() => ({ firstDraw: window.__firstDrawAt,
        music: TarnwickPieces.log.arrivals.find((piece) => piece.group === 'ahead').at }));
      assert.ok(firstDraw !== null && firstDraw < music, `first frame at ${firstDraw} ms, the music at ${music} ms`);
      assert.equal((await waitForFrame(page, normalFrame, AWAY)).count, 0);

      // A click away from the buttons lets the sound start: the music plays.
      await moveTo(page, AWAY);
      await page.mouse.down();
      await page.mouse.up();
      await page.waitForFunction(() => window.__soundMeter.loudBlocks > 10, { timeout: 20000 });
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      await proxy.stop();
      await server.stop();
    }
  });

  // Each size on one build: the pictures are read through the engine's main thread, waiting in place (without
  // threads), and for the picture read-ahead's thread (with threads).
  const sizeCases = [
    { size: layout.sizes.find((size) => size.width === 1024), plain: false },
    { size: layout.sizes.find((size) => size.width === 1280), plain: true },
  ];
  for (const { size, plain } of sizeCases) {
    test(`at ${size.width} x ${size.height} the menu is whole when its pictures arrive late${plain ? ', without threads' : ''}`,
      async () => {
        const server = await startServer(SITE_DIR, { plain });
        const later = piecePaths('later');
        const proxy = await startCountingProxy(server.url, 0, { delayMs: (path) => (later.has(path) ? HELD_MS : 0) });
        const context = await chromium.browser.createBrowserContext();
        const problems = [];
        try {
          const viewport = { width: size.width, height: size.height + 300, deviceScaleFactor: 1 };
          const page = await openPage(context, 'about:blank', problems, viewport);
          // A desktop's screen: the engine offers only the sizes that fit it.
          const session = await page.createCDPSession();
          await session.send('Emulation.setDeviceMetricsOverride', { ...viewport, mobile: false, screenWidth: 1920,
            screenHeight: 1200 });
          await page.goto(proxy.url);
          await waitForRuntime(page);
          await writePageFile(page, SETTINGS_FILE,
            `resolution = ${size.width}x${size.height}:${size.width}x${size.height}\n`);
          // Nothing kept: the next start fetches every piece again, through the slow proxy.
          await page.evaluate(async () => {
            for (const registration of await navigator.serviceWorker.getRegistrations()) {
              await registration.unregister();
            }
            for (const name of await caches.keys()) {
              await caches.delete(name);
            }
          });
          await page.setCacheEnabled(false);
          await page.reload();
          await waitForRuntime(page);
          const away = { x: size.away[0], y: size.away[1] };
          const shown = await waitForFrame(page, readPpm(join(FRAMES_DIR, size.normal)), away);
          assert.equal(shown.count, 0, 'the menu differs: ' + shown.first);
          const box = await canvasBox(page);
          assert.deepEqual([box.width, box.height], [size.width, size.height]);
          const log = await page.evaluate(() => TarnwickPieces.log);
          assert.ok(log.waits.length + log.fetchedInPlace.length > 0, 'no read found its piece missing');
          assert.equal(await page.evaluate(() => crossOriginIsolated), !plain);
          assert.deepEqual(problems, []);
        } finally {
          await context.close();
          await proxy.stop();
          await server.stop();
        }
      });
  }
});
