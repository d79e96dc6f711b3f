// The page wherever a player opens it: served by a plain static server without the isolation headers (the engine's
// build without threads), in a browser without WebGL (SDL's software renderer on a 2-D canvas), with a browser
// storage that cannot be read (nothing stored is lost), with something missing that the engine needs (said on the
// page within ten seconds), and with little memory (pictures go missing, the engine goes on).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';

import {
  FRAMES_DIR, QUIET_MUSIC, SAMPLE_DATA_DIR, SETTINGS_FILE, SITE_DIR, VIEWPORT, launchBrowser, menuLayout, moveTo,
  openPage, readPageFile, readPpm, startPythonServer, startServer, waitForEngineIdle, waitForFrame, waitForRuntime,
  writePageFile,
} from './support.mjs';

const layout = menuLayout();
const normalFrame = readPpm(join(FRAMES_DIR, 'menu-normal.ppm'));
const AWAY = { x: layout.away[0], y: layout.away[1] };
const LOG_FILE = '/home/web_user/.tarnwick/tarnwick.log';
const USER_DATA = '/home/web_user/game/data';


// The engine files that the page fetched, each named once (the service worker asks for them again to keep them).
async function engineFilesFetched(page) {
  // The page's own scripts are those of its script elements; the engine's files are loaded by them.
  return page.evaluate(() => {
    const pageScripts = new Set([...document.querySelectorAll('script[src]')].map((script) =>
      new URL(script.src).pathname));
    return [...new Set(performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname)
      .filter((path) => /^\/tarnwick[^/]*\.(js|wasm)$/.test(path) && !pageScripts.has(path)))].sort();
  });
}

async function messageText(page) {
  return page.$eval('#message', (box) => (box.hidden ? '' : document.getElementById('message-text').textContent));
}

// Stores the sample archives as the player's own in the browser storage of the page's origin.
async function storeOwnArchives(page, musicPath = join(SAMPLE_DATA_DIR, 'music.q7r')) {
  const files = { 'valdmoor.q7r': join(SAMPLE_DATA_DIR, 'valdmoor.q7r'), 'music.q7r': musicPath };
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
  await Promise.all([page.waitForNavigation(), chooser.accept(Object.values(files))]);
  await waitForRuntime(page);
}

describe('a plain static server, without the isolation headers', () => {
  let server;
  let chromium;
  before(async () => {
    server = await startPythonServer();
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
    await server?.stop();
  });

  test('the first visit starts the build without threads and shows the native program\'s menu frame', async (t) => {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    try {
      const started = Date.now();
      const page = await openPage(context, server.url, problems);
      await waitForRuntime(page);
      await moveTo(page, AWAY);
      const frame = await waitForFrame(page, normalFrame, AWAY);
      t.diagnostic(`navigation to the first menu frame: ${Date.now() - started} ms`);
      assert.equal(frame.count, 0, 'the menu did not appear: ' + frame.first);
      assert.deepEqual(await page.evaluate(() => [crossOriginIsolated, typeof SharedArrayBuffer]), [false, 'undefined']);
      assert.deepEqual(await engineFilesFetched(page), ['/tarnwick-threadless.js', '/tarnwick-threadless.wasm']);
      assert.equal(await page.$eval('#data-source', (line) => line.textContent), 'Playing the sample data set.');
      assert.equal(await messageText(page), '');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the sound worker\'s tasks run on the main thread: each click on a button is heard', async () => {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    try {
      const page = await openPage(context, server.url, problems);
      await waitForRuntime(page);
      await writePageFile(page, SETTINGS_FILE, 'resolution = 800x600:800x600\nsound volume = 10\n');
      // Without the menu's music only the clicks are heard.
      await storeOwnArchives(page, QUIET_MUSIC);
      const button = { x: layout.buttons[0].centre[0], y: layout.buttons[0].centre[1] };
      await moveTo(page, button);
      assert.equal((await waitForFrame(page, readPpm(join(FRAMES_DIR, layout.buttons[0].highlighted)), button))
        .count, 0);

      // The first click lets the sound start.
      await page.mouse.down();
      await page.mouse.up();
      await page.waitForFunction(() => window.__soundMeter.contexts.some((audio) => audio.state === 'running'),
        { timeout: 10000 });
      await page.waitForFunction(() => window.__soundMeter.quietSeconds >= 0.5, { timeout: 10000 });
      const before = await page.evaluate(() => window.__soundMeter.onsets);
      const clicks = 3;
      for (let click = 0; click < clicks; ++click) {
        await page.mouse.down();
        await waitForEngineIdle(page);
        await page.mouse.up();
        await page.waitForFunction((count) => window.__soundMeter.onsets >= count, { timeout: 10000 },
          before + click + 1);
        await page.waitForFunction(() => window.__soundMeter.quietSeconds >= 0.5, { timeout: 10000 });
      }
      assert.equal((await page.evaluate(() => window.__soundMeter.onsets)) - before, clicks);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('a browser without WebGL', () => {
  let server;
  let chromium;
  before(async () => {
    server = await startServer();
    chromium = await launchBrowser(['--disable-webgl', '--disable-3d-apis']);
  });
  after(async () => {
    await chromium?.close();
    await server?.stop();
  });

  test('draws the menu on a 2-D canvas through SDL\'s software renderer, and a click is seen', async () => {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    try {
      const page = await openPage(context, server.url, problems);
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => document.createElement('canvas').getContext('webgl')), null);
      await moveTo(page, AWAY);
      const frame = await waitForFrame(page, normalFrame, AWAY);
      assert.equal(frame.count, 0, 'the menu did not appear: ' + frame.first);
      assert.deepEqual(await page.$eval('#canvas', (canvas) => [canvas.width, canvas.height]),
        [layout.width, layout.height]);

      const button = layout.buttons[0];
      const centre = { x: button.centre[0], y: button.centre[1] };
      await moveTo(page, centre);
      await page.mouse.down();
      const pressed = await waitForFrame(page, readPpm(join(FRAMES_DIR, button.pressed)), centre);
      assert.equal(pressed.count, 0, `${button.caption} pressed: ${pressed.first}`);
      await page.mouse.up();

      assert.match(await readPageFile(page, LOG_FILE), /Failed to create an accelerated window renderer of 800 x 600 size\. The error: .*The software renderer draws it\./);
      assert.equal(await messageText(page), '');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('a browser storage that cannot be read', () => {
  let server;
  let chromium;
  before(async () => {
    server = await startServer();
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
    await server?.stop();
  });

  // The first reading of the storage fails, as a busy or briefly broken IndexedDB fails: its cursor cannot be
  // opened. Later readings and writings work, so a copy of what the page has would replace what the storage holds.
  function breakStorageReading() {
    const original = IDBIndex.prototype.openKeyCursor;
    let failures = 1;
    IDBIndex.prototype.openKeyCursor = function (...args) {
      if (failures > 0) {
        failures -= 1;
        throw new DOMException('The test made the reading fail.', 'UnknownError');
      }
      return original.apply(this, args);
    };
  }

  test('is said on the page, and settings saved with F4 leave the stored archives and settings as they are',
    async () => {
      const context = await chromium.browser.createBrowserContext();
      const problems = [];
      try {
        const page = await openPage(context, server.url, problems);
        await waitForRuntime(page);
        await storeOwnArchives(page);
        assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/home/web_user/game');
        const storedSettings = await readPageFile(page, SETTINGS_FILE);
        assert.doesNotMatch(storedSettings, /^fullscreen = on$/m);
        await page.close();

        const broken = await context.newPage();
        await broken.setViewport(VIEWPORT);
        const brokenProblems = [];
        await broken.evaluateOnNewDocument(breakStorageReading);
        broken.on('pageerror', (error) => brokenProblems.push(error.message));
        await broken.goto(server.url);
        await waitForRuntime(broken);
        assert.match(await messageText(broken), /^The files stored in this browser \(your game files and settings\) could not be read: the game plays on without them/);
        assert.equal(await broken.evaluate(() => ENV.TARNWICK_DATA), '/sample');
        await moveTo(broken, AWAY);
        assert.equal((await waitForFrame(broken, normalFrame, AWAY)).count, 0);

        // F4 saves the settings, which the page would copy to the storage.
        await broken.focus('#canvas');
        await broken.keyboard.press('F4');
        await broken.waitForFunction((file) => /^fullscreen = on$/m.test(FS.readFile(file, { encoding: 'utf8' })),
          { timeout: 10000 }, SETTINGS_FILE);
        await waitForEngineIdle(broken);
        await broken.evaluate(() => persist());
        assert.equal(await broken.evaluate(() => Module.savedCount), 0);
        await broken.close();
        assert.deepEqual(brokenProblems, []);

        const again = await openPage(context, server.url, problems);
        await waitForRuntime(again);
        assert.equal(await again.evaluate(() => ENV.TARNWICK_DATA), '/home/web_user/game');
        const archives = await again.evaluate((directory) => ['valdmoor.q7r', 'music.q7r'].map(
          (name) => FS.stat(directory + '/' + name).size), USER_DATA);
        assert.deepEqual(archives, await again.evaluate(() => ['valdmoor.q7r', 'music.q7r'].map(
          (name) => Module.siteFiles['sample/' + name].size)));
        assert.equal(await readPageFile(again, SETTINGS_FILE), storedSettings);
        assert.equal(await messageText(again), '');
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
});

describe('what the engine needs and does not find is said on the page within ten seconds', () => {
  let server;
  let chromium;
  before(async () => {
    server = await startServer();
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium?.close();
    await server?.stop();
  });

  const cases = [
    {
      name: 'WebAssembly',
      prepare: () => {
        delete window.WebAssembly;
      },
      message: /^This browser cannot run WebAssembly, which the game is made of: turn WebAssembly on/,
    },
    {
      name: 'SIMD',
      prepare: () => {
        // A WebAssembly without vector instructions refuses every module that uses them.
        const validate = WebAssembly.validate;
        WebAssembly.validate = (bytes) => (new Uint8Array(bytes).includes(253) ? false : validate(bytes));
      },
      message: /^This browser's WebAssembly lacks the vector instructions \(SIMD\) that the game uses: update/,
    },
    {
      name: 'memory',
      prepare: () => {
        WebAssembly.instantiateStreaming = () => Promise.reject(
          new RangeError('WebAssembly.instantiateStreaming(): Out of memory: Cannot allocate Wasm memory for new instance'));
      },
      message: /^The browser could not give the game the memory it needs \(.*Out of memory.*\)\. Close other tabs/,
    },
    {
      name: 'a download that stops',
      intercept: (request) => (request.url().endsWith('.wasm') ? null : request.continue()),
      message: /^The game has not started: loading stopped for 8 seconds\. Check the connection and reload the page\.$/,
    },
    {
      name: 'storage',
      prepare: () => {
        Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
      },
      message: /^The files stored in this browser \(your game files and settings\) could not be read/,
      runs: true,
    },
    {
      name: 'audio',
      prepare: () => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      },
      message: /^This browser offers no Web Audio: the game plays without sound\.$/,
      runs: true,
    },
  ];
  for (const { name, prepare, intercept, message, runs } of cases) {
    test(`without ${name}`, async () => {
      const context = await chromium.browser.createBrowserContext();
      const problems = [];
      try {
        const page = await context.newPage();
        await page.setViewport(VIEWPORT);
        page.on('pageerror', (error) => problems.push(error.message));
        if (prepare) {
          await page.evaluateOnNewDocument(prepare);
        }
        if (intercept) {
          await page.setRequestInterception(true);
          page.on('request', intercept);
        }
        const started = Date.now();
        await page.goto(server.url);
        await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 10000 });
        const said = Date.now() - started;
        assert.ok(said <= 10000 + 1500, `said after ${said} ms`);
        assert.match(await messageText(page), message);
        if (runs) {
          await waitForRuntime(page);
          await moveTo(page, AWAY);
          assert.equal((await waitForFrame(page, normalFrame, AWAY)).count, 0);
        } else {
          assert.equal(await page.$eval('#loading-text', (line) => line.textContent), 'The game cannot start.');
        }
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('memory that runs out', () => {
  test('on the read-ahead thread and on the main thread leaves the picture missing with its log line, and the '
    + 'engine goes on', async () => {
    const home = mkdtempSync(join(tmpdir(), 'tarnwick-memory-'));
    try {
      const { stdout } = await promisify(execFile)(process.execPath,
        [join(SITE_DIR, 'asset_memory_check.js'), dirname(SAMPLE_DATA_DIR), home], { timeout: 60000 });
      assert.equal(stdout, 'main thread without memory: missing\nmain thread with memory: whole\n');
      const log = readFileSync(join(home, '.tarnwick', 'tarnwick.log'), 'utf8');
      for (const reader of ['tarnwick::prefetchSprites', 'tarnwick::getSprite']) {
        assert.match(log, new RegExp(`${reader}:  Not enough memory to read the game data entry ` +
          'bitmap_raw\\.menu\\.main\\.0800\\.q7d; it is left out\\.'), log);
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
