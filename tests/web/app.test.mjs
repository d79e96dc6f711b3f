// The site as an app: how serve.mjs serves it (compressed forms, lengths, validators), what a visit and a reload
// fetch, the service worker's offline copy and its update, persistent storage, the idle loop and the browser's
// cursor, full screen, and the page around the canvas (text, controls, layout, pixel density, progress).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import {
  FRAMES_DIR, SAMPLE_DATA_DIR, SETTINGS_FILE, SITE_DIR, canvasBox, canvasFrame, compareFrames, cursorArea,
  idleWaits, launchBrowser, menuLayout, moveTo, openPage, readPageFile, readPpm, startCountingProxy, startServer,
  waitForEngineIdle, waitForFrame, waitForRuntime, writePageFile,
} from './support.mjs';

const layout = menuLayout();
const normalFrame = readPpm(join(FRAMES_DIR, 'menu-normal.ppm'));
const siteList = JSON.parse(readFileSync(join(SITE_DIR, 'site.json'), 'utf8'));
const AWAY = { x: layout.away[0], y: layout.away[1] };

// One HTTP request to the server; resolves to { status, headers, body }.
function get(url, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = httpRequest(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

function decode(response) {
  const encoding = response.headers['content-encoding'];
  if (encoding === 'br') {
    return brotliDecompressSync(response.body);
  }
  if (encoding === 'gzip') {
    return gunzipSync(response.body);
  }
  return response.body;
}

describe('serve.mjs', () => {
  let server;
  before(async () => {
    server = await startServer();
  });
  after(() => server?.stop());

  const encodingCases = [
    { accept: 'gzip, deflate, br', expected: 'br' },
    { accept: 'br;q=0, gzip', expected: 'gzip' },
    { accept: 'gzip;q=0.5, br;q=0', expected: 'gzip' },
    { accept: 'identity', expected: undefined },
    { accept: undefined, expected: undefined },
  ];
  for (const { accept, expected } of encodingCases) {
    test(`sends the engine as ${expected ?? 'stored'} for Accept-Encoding: ${accept}`, async () => {
      const own = readFileSync(join(SITE_DIR, 'tarnwick.wasm'));
      const response = await get(server.url + 'tarnwick.wasm', accept ? { 'accept-encoding': accept } : {});
      assert.equal(response.status, 200);
      assert.equal(response.headers['content-encoding'], expected);
      assert.equal(response.headers['content-type'], 'application/wasm');
      assert.equal(Number(response.headers['content-length']), response.body.length);
      assert.match(response.headers.vary, /Accept-Encoding/);
      assert.equal(response.headers['cross-origin-embedder-policy'], 'require-corp');
      assert.ok(decode(response).equals(own), 'the decoded body is the file');
      if (expected) {
        assert.ok(response.body.length < own.length / 2, `${response.body.length} of ${own.length} bytes`);
      }
    });
  }

  test('answers a request for a file the browser holds with 304, per compressed form', async () => {
    for (const accept of ['br', 'gzip', 'identity']) {
      const first = await get(server.url + 'tarnwick.js', { 'accept-encoding': accept });
      assert.ok(first.headers.etag, 'an ETag');
      const again = await get(server.url + 'tarnwick.js', { 'accept-encoding': accept, 'if-none-match': first.headers.etag });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
      assert.equal(again.headers.etag, first.headers.etag);
      // Another form's tag is no match: its bytes differ.
      const other = accept === 'br' ? 'gzip' : 'br';
      const changed = await get(server.url + 'tarnwick.js', { 'accept-encoding': other, 'if-none-match': first.headers.etag });
      assert.equal(changed.status, 200);
    }
  });

  test('the archives are sent as stored, their entries being compressed already', async () => {
    const response = await get(server.url + 'sample/music.q7r', { 'accept-encoding': 'br, gzip' });
    assert.equal(response.status, 200);
    assert.equal(response.headers['content-encoding'], undefined);
    assert.ok(response.body.equals(readFileSync(join(SAMPLE_DATA_DIR, 'music.q7r'))));
  });

  const refusedCases = [
    { path: 'CMakeCache.txt', status: 404 },
    { path: '..%2FCMakeCache.txt', status: 404 },
    { path: 'sample/../CMakeCache.txt', status: 404 },
    { path: 'tarnwick.wasm.br', status: 404 },
    { path: '%E0%A4%A', status: 400 },
  ];
  for (const { path, status } of refusedCases) {
    test(`refuses ${path} with ${status}`, async () => {
      assert.equal((await get(server.url + path)).status, status);
    });
  }

  test('HEAD gives the headers of GET without a body; other methods are refused', async () => {
    const head = await get(server.url, { 'accept-encoding': 'br' }, 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    assert.equal(Number(head.headers['content-length']), readFileSync(join(SITE_DIR, 'index.html.br')).length);
    assert.equal((await get(server.url, {}, 'POST')).status, 405);
  });

  test('with --plain sends the same files and validators without the isolation headers', async () => {
    const plain = await startServer(SITE_DIR, { plain: true });
    try {
      for (const path of ['', 'tarnwick.wasm', 'sample/music.q7r']) {
        const isolated = await get(server.url + path, { 'accept-encoding': 'br' });
        const bare = await get(plain.url + path, { 'accept-encoding': 'br' });
        assert.equal(isolated.headers['cross-origin-opener-policy'], 'same-origin', path);
        assert.equal(isolated.headers['cross-origin-embedder-policy'], 'require-corp', path);
        assert.equal(bare.status, 200, path);
        assert.equal(bare.headers['cross-origin-opener-policy'], undefined, path);
        assert.equal(bare.headers['cross-origin-embedder-policy'], undefined, path);
        for (const name of ['content-type', 'content-encoding', 'etag', 'cache-control']) {
          assert.equal(bare.headers[name], isolated.headers[name], `${path} ${name}`);
        }
        assert.ok(bare.body.equals(isolated.body), path);
        assert.equal((await get(plain.url + path, { 'accept-encoding': 'br', 'if-none-match': bare.headers.etag })).status,
          304, path);
      }
      assert.equal((await get(plain.url + 'CMakeCache.txt')).status, 404);
    } finally {
      await plain.stop();
    }
  });
});

describe('the site in the browser', () => {
  let server;
  let proxy;
  let chromium;
  before(async () => {
    server = await startServer();
    proxy = await startCountingProxy(server.url);
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
    await proxy?.stop();
    await server?.stop();
  });

  async function freshPlayer(url = proxy.url, viewport = undefined) {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    const page = await openPage(context, url, problems, viewport);
    await waitForRuntime(page);
    return { context, page, problems };
  }

  async function resourcesFetched(page) {
    return page.evaluate(() => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));
  }

  test('a visit fetches the engine script once and the sample set only when it is used', async () => {
    proxy.reset();
    const { context, page, problems } = await freshPlayer();
    try {
      // Sent once each, the sample set as its pieces; the service worker keeping them afterwards only hears that
      // they did not change. The whole archives are not fetched.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => Module.siteKept === true, { timeout: 30000 });
      const pieces = siteList.archives.flatMap((archive) => archive.pieces.map((piece) => '/' + piece.file));
      assert.ok(pieces.length > 2);
      for (const path of ['/tarnwick.js', '/tarnwick.worker.js', '/tarnwick.wasm', ...pieces]) {
        assert.equal(proxy.log.statuses.get(path + ' 200'), 1, path);
      }
      for (const name of ['valdmoor.q7r', 'music.q7r']) {
        assert.equal(proxy.log.requests.get('/sample/' + name), undefined, name);
      }
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/sample');

      // A player on their own archives: the next visit does not fetch the sample set at all.
      await page.evaluate(async () => {
        FS.mkdirTree('/home/web_user/game/data');
        for (const name of ['valdmoor.q7r', 'music.q7r']) {
          FS.writeFile('/home/web_user/game/data/' + name, FS.readFile('/sample/data/' + name));
        }
        await new Promise((done) => FS.syncfs(false, done));
      });
      await page.reload();
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/home/web_user/game');
      const fetched = await resourcesFetched(page);
      assert.ok(fetched.includes('/tarnwick.wasm'), fetched.join(' '));
      assert.deepEqual(fetched.filter((path) => path.startsWith('/sample/')), []);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('after one visit the site starts without the server, and a reload downloads none of it again', async () => {
    const { context, page, problems } = await freshPlayer();
    try {
      await page.evaluate(() => navigator.serviceWorker.ready);
      // The page asks once more for the sample set's pieces through the service worker, which keeps them.
      await page.waitForFunction(() => Module.siteKept === true && performance.getEntriesByType('resource').filter(
        (entry) => entry.name.endsWith('/sample/music.q7r.0') && entry.responseEnd > 0).length >= 2,
      { timeout: 30000 });

      // Offline: the same address with no server behind it.
      await proxy.stop();
      await server.stop();
      try {
        await page.reload();
        await waitForRuntime(page);
        await moveTo(page, AWAY);
        assert.equal((await waitForFrame(page, normalFrame, AWAY)).count, 0);
      } finally {
        server = await startServer();
        proxy = await startCountingProxy(server.url, new URL(proxy.url).port);
      }

      proxy.reset();
      await page.reload();
      await waitForRuntime(page);
      const downloaded = [...proxy.log.statuses.keys()].filter((key) => key.endsWith(' 200'));
      assert.deepEqual(downloaded, [], 'sent again: ' + downloaded.join(', '));
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a stored archive set asks the browser to keep the site\'s storage', async () => {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    try {
      // Counts the page's requests over its reloads.
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => {
        const persist = StorageManager.prototype.persist;
        StorageManager.prototype.persist = function () {
          sessionStorage.setItem('persistCalls', String(Number(sessionStorage.getItem('persistCalls') ?? 0) + 1));
          return persist.call(this);
        };
      });
      page.on('pageerror', (error) => problems.push(error.message));
      await page.goto(proxy.url);
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => navigator.storage.persisted()), false);
      assert.equal(await page.evaluate(() => sessionStorage.getItem('persistCalls')), null, 'not asked for the sample set');
      await context.overridePermissions(new URL(proxy.url).origin, ['persistent-storage']);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
      await Promise.all([page.waitForNavigation(), chooser.accept([join(SAMPLE_DATA_DIR, 'valdmoor.q7r'),
        join(SAMPLE_DATA_DIR, 'music.q7r')])]);
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => navigator.storage.persisted()), true);
      assert.equal(await page.evaluate(() => sessionStorage.getItem('persistCalls')), '1');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the manifest names icons the site serves, drawn at their sizes', async () => {
    const manifest = JSON.parse((await get(proxy.url + 'manifest.webmanifest')).body.toString());
    assert.equal(manifest.start_url, './');
    for (const icon of manifest.icons) {
      const png = (await get(proxy.url + icon.src)).body;
      assert.equal(png.toString('latin1', 1, 4), 'PNG');
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
    }
    const favicon = (await get(proxy.url + 'favicon.png')).body;
    assert.equal(favicon.readUInt32BE(16), 32);
  });

  test('the idle loop sleeps until input, and a move of the browser\'s cursor draws nothing', async () => {
    const { context, page, problems } = await freshPlayer();
    try {
      await moveTo(page, AWAY);
      assert.equal((await waitForFrame(page, normalFrame, AWAY)).count, 0);
      assert.match(await page.$eval('#canvas', (canvas) => canvas.style.cursor), /^url\("data:image\/png/);

      // Without input the loop wakes once a second at most (a native loop passes about 1000 times).
      await waitForEngineIdle(page);
      const firstWaits = await idleWaits(page);
      const started = Date.now();
      await page.waitForFunction(() => new Promise((done) => setTimeout(() => done(true), 2000)), { timeout: 10000 });
      const seconds = (Date.now() - started) / 1000;
      const waits = (await idleWaits(page)) - firstWaits;
      assert.ok(waits <= Math.ceil(seconds) + 1, `${waits} waits in ${seconds} s`);

      // Moves away from the buttons: the engine takes them and draws nothing.
      const draws = await page.evaluate(() => window.__draws);
      for (let step = 0; step < 40; ++step) {
        await moveTo(page, { x: 20 + step * 4, y: 20 + (step % 5) * 3 });
      }
      await waitForEngineIdle(page);
      assert.equal(await page.evaluate(() => window.__draws), draws);

      // Onto a button: its highlighted look is drawn.
      const button = layout.buttons[0];
      await moveTo(page, { x: button.centre[0], y: button.centre[1] });
      await page.waitForFunction((count) => window.__draws > count, { timeout: 10000 }, draws);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the software cursor, when the settings ask for it, is drawn into the frame at every move', async () => {
    const { context, page, problems } = await freshPlayer();
    try {
      await writePageFile(page, SETTINGS_FILE, 'resolution = 800x600:800x600\ncursor soft rendering = on\n');
      await page.reload();
      await waitForRuntime(page);
      assert.match(await readPageFile(page, SETTINGS_FILE), /^cursor soft rendering = on$/m);
      await moveTo(page, AWAY);
      assert.equal((await waitForFrame(page, normalFrame, AWAY)).count, 0);
      await page.waitForFunction(() => document.getElementById('canvas').style.cursor === 'none', { timeout: 10000 });
      await waitForEngineIdle(page);
      const draws = await page.evaluate(() => window.__draws);
      await moveTo(page, { x: AWAY.x + 5, y: AWAY.y + 5 });
      await page.waitForFunction((count) => window.__draws > count, { timeout: 10000 }, draws);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('leaving full screen shows the whole menu at the canvas\'s size, every time', async () => {
    const { context, page, problems } = await freshPlayer();
    try {
      await moveTo(page, AWAY);
      assert.equal((await waitForFrame(page, normalFrame, AWAY)).count, 0);
      // The browser lets the page ask for the full screen only while it handles input: the engine's request, made
      // when it has taken the key, is carried out at the key's release, as a player's key is released after that.
      const pressF4 = async () => {
        await page.keyboard.down('F4');
        await waitForEngineIdle(page);
        await page.keyboard.up('F4');
      };
      for (let trip = 0; trip < 4; ++trip) {
        await page.focus('#canvas');
        await pressF4();
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
        await pressF4();
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 });
        // No pointer move: the frame must come back by itself.
        const deadline = Date.now() + 10000;
        let result;
        do {
          result = compareFrames(await canvasFrame(page), normalFrame, [cursorArea(AWAY)]);
        } while (result.count !== 0 && Date.now() < deadline);
        assert.equal(result.count, 0, `trip ${trip}: ${result.first}`);
        const size = await page.$eval('#canvas', (canvas) => [canvas.width, canvas.height,
          canvas.getBoundingClientRect().width, canvas.getBoundingClientRect().height]);
        assert.deepEqual(size, [800, 600, 800, 600], `trip ${trip}`);
      }
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the page says what this is and which files to choose; Tab reaches the controls', async () => {
    const { context, page, problems } = await freshPlayer();
    try {
      assert.match(await page.$eval('#intro', (line) => line.textContent), /This release is\s+its main menu/);
      assert.match(await page.$eval('#file-names', (line) => line.textContent), /valdmoor\.q7r and music\.q7r/);
      // Enter and Space on the focused control open the file chooser (the input's own click does).
      await page.evaluate(() => {
        window.__chooserOpened = 0;
        document.getElementById('game-files').addEventListener('click', (event) => {
          window.__chooserOpened += 1;
          event.preventDefault();
        });
      });
      await page.focus('#choose-files');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Space');
      assert.equal(await page.evaluate(() => window.__chooserOpened), 2);

      // From the game, Tab leads to the controls.
      const reached = [];
      await page.focus('#canvas');
      for (let step = 0; step < 3; ++step) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => document.activeElement.id));
      }
      assert.equal(reached[0], 'choose-files', reached.join(', '));
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a message stays off the canvas and closes', async () => {
    const { context, page, problems } = await freshPlayer();
    try {
      // Only one of the two archives: the page says which is missing.
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
      await chooser.accept([join(SAMPLE_DATA_DIR, 'music.q7r')]);
      await page.waitForSelector('#message:not([hidden])', { timeout: 10000 });
      assert.match(await page.$eval('#message-text', (text) => text.textContent), /missing: valdmoor\.q7r/);
      const boxes = await page.evaluate(() => [document.getElementById('message'), document.getElementById('canvas')]
        .map((element) => element.getBoundingClientRect().toJSON()));
      assert.ok(boxes[0].bottom <= boxes[1].top, JSON.stringify(boxes));
      await page.click('#message-close');
      assert.equal(await page.$eval('#message', (box) => box.hidden), true);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  const layoutCases = [
    { width: 360, height: 640 },
    { width: 768, height: 1024 },
    { width: 1920, height: 1080 },
  ];
  for (const viewport of layoutCases) {
    test(`at ${viewport.width} x ${viewport.height} everything fits and the canvas keeps its aspect`, async () => {
      const { context, page, problems } = await freshPlayer(proxy.url, { ...viewport, deviceScaleFactor: 1 });
      try {
        const fit = await page.evaluate(() => {
          const inside = (element) => {
            const box = element.getBoundingClientRect();
            return box.left >= 0 && box.right <= innerWidth + 0.5 && box.top >= 0 && box.bottom <= innerHeight + 0.5;
          };
          const canvas = document.getElementById('canvas').getBoundingClientRect();
          return {
            overflow: document.documentElement.scrollWidth - innerWidth,
            controls: ['intro', 'data-source', 'choose-files', 'file-names', 'sound-hint', 'canvas'].filter(
              (id) => !inside(document.getElementById(id))),
            aspect: canvas.width / canvas.height,
            width: canvas.width,
          };
        });
        assert.equal(fit.overflow, 0);
        assert.deepEqual(fit.controls, []);
        assert.ok(Math.abs(fit.aspect - 4 / 3) < 0.02, `aspect ${fit.aspect}`);
        assert.ok(fit.width >= Math.min(viewport.width, 800) * 0.9, `canvas ${fit.width} wide`);
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }

  test('at twice the pixel density the canvas holds a pixel per device pixel, sharp with nearest scaling', async () => {
    const { context, page, problems } = await freshPlayer(proxy.url, { width: 800, height: 800, deviceScaleFactor: 2 });
    try {
      await writePageFile(page, SETTINGS_FILE, 'resolution = 800x600:800x600\nscreen scaling type = nearest\n');
      await page.reload();
      await waitForRuntime(page);
      assert.match(await readPageFile(page, SETTINGS_FILE), /^screen scaling type = nearest$/m);
      await page.waitForFunction(() => document.getElementById('canvas').width === 1600, { timeout: 10000 });
      const expected = { width: 1600, height: 1200, rgb: Buffer.alloc(1600 * 1200 * 3) };
      for (let y = 0; y < 1200; ++y) {
        for (let x = 0; x < 1600; ++x) {
          normalFrame.rgb.copy(expected.rgb, (y * 1600 + x) * 3, ((y >> 1) * 800 + (x >> 1)) * 3,
            ((y >> 1) * 800 + (x >> 1)) * 3 + 3);
        }
      }
      await moveTo(page, AWAY);
      const away = cursorArea(AWAY);
      const ignored = [{ x: away.x * 2, y: away.y * 2, width: away.width * 2, height: away.height * 2 }];
      const deadline = Date.now() + 20000;
      let result;
      do {
        await moveTo(page, AWAY);
        result = compareFrames(await canvasFrame(page), expected, ignored);
      } while (result.count !== 0 && Date.now() < deadline);
      assert.equal(result.count, 0, result.first);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the progress bar counts the bytes of the engine and the sample set', async () => {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    const page = await context.newPage();
    try {
      const session = await page.createCDPSession();
      await session.send('Network.enable');
      // About 4 MB at 40 Mbit/s: a second or so of loading to watch.
      await session.send('Network.emulateNetworkConditions', { offline: false, latency: 20,
        downloadThroughput: 5e6, uploadThroughput: 5e6 });
      await page.evaluateOnNewDocument(() => {
        window.__progress = [];
        document.addEventListener('DOMContentLoaded', () => {
          const bar = document.getElementById('loading-bar');
          const text = document.getElementById('loading-text');
          new MutationObserver(() => window.__progress.push([bar.value, text.textContent]))
            .observe(text, { childList: true, characterData: true, subtree: true });
        });
      });
      page.on('pageerror', (error) => problems.push(error.message));
      await page.goto(proxy.url);
      await waitForRuntime(page);
      const seen = await page.evaluate(() => window.__progress);
      // The engine and the pieces of the sample set that the engine starts on.
      const startPieces = siteList.archives.flatMap((archive) => archive.pieces)
        .filter((piece) => piece.group === 'start').map((piece) => piece.file);
      const total = ['tarnwick.js', 'tarnwick.worker.js', 'tarnwick.wasm', ...startPieces]
        .reduce((sum, name) => sum + siteList.files[name].size, 0);
      const last = seen[seen.length - 1];
      assert.ok(seen.some(([value]) => value > 0.05 && value < 0.95), JSON.stringify(seen.slice(0, 5)));
      assert.equal(last[0], 1);
      assert.equal(last[1], `Loading ${(total / 1e6).toFixed(1)} of ${(total / 1e6).toFixed(1)} MB...`);
      assert.equal(await page.$eval('#loading', (view) => view.hidden), true);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('a new build', () => {
  let siteDir;
  let server;
  let chromium;
  before(async () => {
    siteDir = mkdtempSync(join(tmpdir(), 'tarnwick-site-'));
    cpSync(SITE_DIR, siteDir, { recursive: true, filter: (path) => !/CMakeFiles|test-frames/.test(path) });
    server = await startServer(siteDir);
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
    await server?.stop();
    rmSync(siteDir, { recursive: true, force: true });
  });

  test('replaces the kept site at the next visits', async () => {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    try {
      const page = await openPage(context, server.url, problems);
      await waitForRuntime(page);
      await page.evaluate(() => navigator.serviceWorker.ready);

      // Another page text and another worker version, as a new build brings.
      for (const name of ['index.html', 'index.html.br', 'index.html.gz']) {
        rmSync(join(siteDir, name), { force: true });
      }
      const page0 = readFileSync(join(SITE_DIR, 'index.html'), 'utf8');
      writeFileSync(join(siteDir, 'index.html'), page0.replace('This release is', 'This new release is'));
      const worker = readFileSync(join(SITE_DIR, 'sw.js'), 'utf8');
      for (const name of ['sw.js.br', 'sw.js.gz']) {
        rmSync(join(siteDir, name), { force: true });
      }
      writeFileSync(join(siteDir, 'sw.js'), worker.replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-new'"));

      // The visit after the change finds the new worker, which keeps the new build and drops the old one.
      await page.reload();
      await waitForRuntime(page);
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0].endsWith('-new');
      }, { timeout: 60000, polling: 200 });
      await page.reload();
      await waitForRuntime(page);
      const text = await page.$eval('#intro', (line) => line.textContent);
      assert.match(text, /This new release is/);
      const caches = await page.evaluate(() => caches.keys());
      assert.equal(caches.length, 1, caches.join(', '));
      assert.match(caches[0], /-new$/);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
