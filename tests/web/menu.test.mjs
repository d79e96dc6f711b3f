// The browser build in headless Chromium: the menu as the native program shows it, the buttons' looks and
// sounds, settings and the player's own archives kept over a reload, and damaged archives.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  FRAMES_DIR, LINUX_POINTER, QUIET_MUSIC, SAMPLE_DATA_DIR, SETTINGS_FILE, canvasBox, compareFrames, canvasFrame, cursorArea,
  launchBrowser, look, makeLargeArchives, menuLayout, moveTo, openPage, readPageFile, readPpm, startServer, waitForEngineIdle, waitForFrame,
  waitForRuntime, writePageFile,
} from './support.mjs';

const layout = menuLayout();
const normalFrame = readPpm(join(FRAMES_DIR, 'menu-normal.ppm'));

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

// A fresh player (empty browser storage) whose settings file holds these lines, the menu on the canvas.
async function startPlayer(settingsLines) {
  const context = await chromium.browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, server.url, problems);
  await waitForRuntime(page);
  // The first start wrote the default settings; the player's own replace them for the next start.
  await writePageFile(page, SETTINGS_FILE, settingsLines.join('\n') + '\n');
  await page.reload();
  await waitForRuntime(page);
  return { context, page, problems };
}

const SETTINGS_800 = ['resolution = 800x600:800x600'];
const LOUD_SOUNDS = ['resolution = 800x600:800x600', 'sound volume = 10'];

describe('the menu page', () => {
  test('shows the native program\'s menu frame, cross-origin isolated and without errors', async (t) => {
    const { context, page, problems } = await startPlayer(SETTINGS_800);
    try {
      const started = Date.now();
      await page.reload();
      await moveTo(page, LINUX_POINTER);
      const firstFrame = await waitForFrame(page, normalFrame, LINUX_POINTER);
      t.diagnostic(`navigation to the first menu frame: ${Date.now() - started} ms`);
      assert.equal(firstFrame.count, 0, 'the menu did not appear: ' + firstFrame.first);

      // Read without a user gesture, which would let the page start its sound.
      assert.equal(await look(page, () => crossOriginIsolated), true);
      const box = await canvasBox(page);
      assert.deepEqual([box.width, box.height], [layout.width, layout.height]);

      const linuxFrame = readPpm(join(FRAMES_DIR, 'linux-menu.ppm'));
      const shown = await canvasFrame(page);
      const againstLinux = compareFrames(shown, linuxFrame, [cursorArea(LINUX_POINTER)]);
      assert.equal(againstLinux.count, 0, 'the page differs from the native window: ' + againstLinux.first);

      assert.equal(await look(page, () => {
        const hint = document.getElementById('sound-hint');
        return !hint.hidden && hint.textContent;
      }), 'Click the game to turn the sound on.');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the canvas keeps the menu\'s aspect and fills the room of a wider window', async () => {
    const { context, page, problems } = await startPlayer(SETTINGS_800);
    try {
      await page.setViewport({ width: 1400, height: 760, deviceScaleFactor: 1 });
      await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().height > 600);
      const box = await canvasBox(page);
      const room = await page.$eval('#stage', (stage) => ({ width: stage.clientWidth, height: stage.clientHeight }));
      assert.equal(Math.round(box.height), room.height);
      assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `aspect ${box.width}x${box.height}`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('buttons show their highlighted and pressed looks, and each click after the first is heard', async () => {
    const { context, page, problems } = await startPlayer(LOUD_SOUNDS);
    try {
      // Without the menu's music only the clicks are heard. The files are given to the page's file field without a
      // click on its button, which would let the restarted page's sound start before any click on the game.
      await giveFilesWithoutGesture(page, [join(SAMPLE_DATA_DIR, 'valdmoor.q7r'), QUIET_MUSIC]);
      await moveTo(page, { x: layout.away[0], y: layout.away[1] });
      const pointerAway = { x: layout.away[0], y: layout.away[1] };
      assert.equal((await waitForFrame(page, normalFrame, pointerAway)).count, 0);
      assert.equal(await look(page, () => document.getElementById('sound-hint').hidden), false);

      for (const button of layout.buttons) {
        const centre = { x: button.centre[0], y: button.centre[1] };
        await moveTo(page, centre);
        const highlighted = await waitForFrame(page, readPpm(join(FRAMES_DIR, button.highlighted)), centre);
        assert.equal(highlighted.count, 0, `${button.caption} highlighted: ${highlighted.first}`);
        await page.mouse.down();
        const pressed = await waitForFrame(page, readPpm(join(FRAMES_DIR, button.pressed)), centre);
        assert.equal(pressed.count, 0, `${button.caption} pressed: ${pressed.first}`);
        await page.mouse.up();
        assert.equal((await waitForFrame(page, readPpm(join(FRAMES_DIR, button.highlighted)), centre)).count, 0);
      }

      // The first click let the sound start.
      await page.waitForFunction(() => window.__soundMeter.contexts.some((audio) => audio.state === 'running'),
        { timeout: 10000 });
      assert.equal(await page.$eval('#sound-hint', (hint) => hint.hidden), true);

      // Each click is one burst of sound after a pause.
      const target = layout.buttons[0];
      await moveTo(page, { x: target.centre[0], y: target.centre[1] });
      await waitForQuiet(page);
      const before = await page.evaluate(() => window.__soundMeter.onsets);
      const clicks = 3;
      for (let click = 0; click < clicks; ++click) {
        await page.mouse.down();
        await waitForEngineIdle(page);
        await page.mouse.up();
        await page.waitForFunction((count) => window.__soundMeter.onsets >= count, { timeout: 10000 },
          before + click + 1);
        await waitForQuiet(page);
      }
      const meter = await page.evaluate(() => ({ ...window.__soundMeter, contexts: undefined }));
      assert.equal(meter.onsets - before, clicks, 'click sounds heard: ' + JSON.stringify(meter));

      // A press that leaves the button before its release is no click: nothing is heard in the second of sound
      // that follows.
      await page.mouse.down();
      await moveTo(page, { x: layout.away[0], y: layout.away[1] });
      await page.mouse.up();
      await waitForEngineIdle(page);
      const released = await page.evaluate(() => window.__soundMeter.seconds);
      await page.waitForFunction((from) => window.__soundMeter.seconds >= from + 1.2, { timeout: 10000 }, released);
      assert.equal((await page.evaluate(() => window.__soundMeter.onsets)) - before, clicks);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a setting changed with F4 is still there after a reload', async () => {
    const { context, page, problems } = await startPlayer(SETTINGS_800);
    try {
      assert.doesNotMatch(await readPageFile(page, SETTINGS_FILE), /^fullscreen = on$/m);
      await page.focus('#canvas');
      const saves = await page.evaluate(() => Module.savedCount);
      await page.keyboard.press('F4');
      await page.waitForFunction((count) => Module.savedCount > count, { timeout: 10000 }, saves);
      assert.match(await readPageFile(page, SETTINGS_FILE), /^fullscreen = on$/m);

      await page.reload();
      await waitForRuntime(page);
      assert.match(await readPageFile(page, SETTINGS_FILE), /^fullscreen = on$/m);
      assert.match(await readPageFile(page, '/home/web_user/.tarnwick/tarnwick.log'), /tarnwick engine, version: /);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

// Waits until the sound has been silent for half a second of played audio.
async function waitForQuiet(page) {
  await page.waitForFunction(() => window.__soundMeter.quietSeconds >= 0.5, { timeout: 10000 });
}

// Gives the page's file control these files, as a player choosing them would.
// The files given to the page's file field through the DevTools session, as a choice would (the browser sends the
// field's change event), with no gesture at all: Puppeteer's own upload reads the field with one.
async function giveFilesWithoutGesture(page, paths) {
  const session = await page.createCDPSession();
  const { root } = await session.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#game-files' });
  await Promise.all([page.waitForNavigation(), session.send('DOM.setFileInputFiles', { nodeId, files: paths })]);
  await session.detach();
  await waitForRuntime(page);
}

async function chooseFiles(page, paths) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
  await Promise.all([page.waitForNavigation(), chooser.accept(paths)]);
  await waitForRuntime(page);
}

describe('the player\'s own game files', () => {
  let filesDir;
  before(() => {
    filesDir = mkdtempSync(join(tmpdir(), 'tarnwick-own-files-'));
  });
  after(() => rmSync(filesDir, { recursive: true, force: true }));

  test('are kept in the browser and used again after a reload', async () => {
    const own = join(filesDir, 'own');
    const { mkdirSync } = await import('node:fs');
    mkdirSync(own);
    // Names in another letter case, as some copies of the game have them.
    copyFileSync(join(SAMPLE_DATA_DIR, 'valdmoor.q7r'), join(own, 'VALDMOOR.Q7R'));
    copyFileSync(join(SAMPLE_DATA_DIR, 'music.q7r'), join(own, 'Music.q7r'));

    const { context, page, problems } = await startPlayer(SETTINGS_800);
    try {
      await chooseFiles(page, [join(own, 'VALDMOOR.Q7R'), join(own, 'Music.q7r')]);
      for (let visit = 0; visit < 2; ++visit) {
        assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/home/web_user/game');
        assert.equal(await page.$eval('#data-source', (line) => line.textContent), 'Playing your own game files.');
        await moveTo(page, LINUX_POINTER);
        assert.equal((await waitForFrame(page, normalFrame, LINUX_POINTER)).count, 0);
        await page.reload();
        await waitForRuntime(page);
      }

      await Promise.all([page.waitForNavigation(), page.click('#forget-files')]);
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/sample');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('archives of a real game\'s kind, in many entries, start from their own storage: the menu shows and plays',
    async () => {
      const archives = makeLargeArchives(mkdtempSync(join(filesDir, 'large-')),
        { main: { bytes: 12e6, entries: 400 }, music: { bytes: 9e6, entries: 8 } });
      const { context, page, problems } = await startPlayer(SETTINGS_800);
      try {
        await chooseFiles(page, [archives['valdmoor.q7r'], archives['music.q7r']]);
        await page.reload();
        await waitForRuntime(page);
        assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/home/web_user/game');
        // Read from their own storage as the engine asks, none of them copied into HOME.
        const files = await page.evaluate(() => ['valdmoor.q7r', 'music.q7r'].map((name) => {
          const node = FS.analyzePath('/home/web_user/game/data/' + name).object;
          return { size: FS.stat('/home/web_user/game/data/' + name).size, lazy: Boolean(node.storedArchive),
            kept: node.storedArchive.chunks.size, copied: (node.contents?.length ?? 0) > 0 };
        }));
        assert.deepEqual(files.map(({ size, lazy, copied }) => ({ size, lazy, copied })), [
          { size: statSync(archives['valdmoor.q7r']).size, lazy: true, copied: false },
          { size: statSync(archives['music.q7r']).size, lazy: true, copied: false }]);
        assert.ok(files.every(({ kept }) => kept <= 8), JSON.stringify(files));
        await moveTo(page, LINUX_POINTER);
        assert.equal((await waitForFrame(page, normalFrame, LINUX_POINTER)).count, 0);
        // A click away from the buttons lets the sound start: the music, read from the stored archive, plays.
        await moveTo(page, { x: layout.away[0], y: layout.away[1] });
        await page.mouse.down();
        await page.mouse.up();
        await page.waitForFunction(() => window.__soundMeter.loudBlocks > 10, { timeout: 20000 });
        // Every byte the engine can read is the archive's own, also through a read that cannot wait.
        const read = await page.evaluate(() => Array.from(FS.readFile('/home/web_user/game/data/music.q7r')));
        assert.ok(Buffer.from(read).equals(readFileSync(archives['music.q7r'])));
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });

  const damagedCases = [
    { name: 'a main archive cut short', damaged: 'valdmoor.q7r', make: (bytes) => bytes.subarray(0, 10) },
    { name: 'a music archive of another format', damaged: 'music.q7r', make: (bytes) => Buffer.from(bytes).fill(0x41, 0, 16) },
  ];
  for (const damagedCase of damagedCases) {
    test(`${damagedCase.name}: the page shows the engine's message naming the file`, async () => {
      const dir = mkdtempSync(join(filesDir, 'damaged-'));
      for (const name of ['valdmoor.q7r', 'music.q7r']) {
        const bytes = readFileSync(join(SAMPLE_DATA_DIR, name));
        writeFileSync(join(dir, name), name === damagedCase.damaged ? damagedCase.make(bytes) : bytes);
      }
      const { context, page, problems } = await startPlayer(SETTINGS_800);
      try {
        await chooseFiles(page, [join(dir, 'valdmoor.q7r'), join(dir, 'music.q7r')]);
        await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
        const message = await page.$eval('#message', (box) => box.textContent);
        assert.ok(message.includes(`/home/web_user/game/data/${damagedCase.damaged}`), message);
        assert.match(message, /cannot be read: it is damaged or not a game archive/);
        assert.equal(await page.$eval('#forget-files', (button) => button.hidden), false);
        assert.deepEqual(problems, []);

        // The sample set comes back.
        await Promise.all([page.waitForNavigation(), page.click('#forget-files')]);
        await waitForRuntime(page);
        await moveTo(page, LINUX_POINTER);
        assert.equal((await waitForFrame(page, normalFrame, LINUX_POINTER)).count, 0);
      } finally {
        await context.close();
      }
    });
  }
});
