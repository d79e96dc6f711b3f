// The site on phones and tablets, as Chromium emulates them (Puppeteer's devices: touch, their screen sizes and
// pixel densities), upright and sideways, with the desktop autoplay rule: the sound runs after the first tap, a tap
// on a button shows its pressed and released looks, no focus frame after a touch and no zoom on the game, the turn
// hint while upright, the game's share of the screen with and without full screen, and the full-screen control as
// the same switch as F4. The page's state is read through CDP without a user gesture: a gesture (which Puppeteer's
// own evaluation grants) would let the sound start by itself. WebKitGTK at a phone's size checks the layout.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { KnownDevices } from 'puppeteer-core';

import { launchEngine, openSite } from './engines.mjs';
import {
  FRAMES_DIR, SETTINGS_FILE, decodePng, launchBrowser, look, menuLayout, openPage, readPpm, sleep, startServer, until,
} from './support.mjs';

const layout = menuLayout();
const button = layout.buttons[0];
const looks = {
  normal: readPpm(join(FRAMES_DIR, 'menu-normal.ppm')),
  highlighted: readPpm(join(FRAMES_DIR, button.highlighted)),
  pressed: readPpm(join(FRAMES_DIR, button.pressed)),
};

// The figures each device must reach: the game's share of the screen's height (sideways) or width (upright).
const SIDEWAYS_SHARE = 0.85;
const FULL_SCREEN_SHARE = 0.95;
const cases = [
  { device: 'Pixel 5', upright: true },
  { device: 'Pixel 5 landscape', upright: false },
  { device: 'iPhone SE landscape', upright: false },
  { device: 'iPad Mini', upright: true },
  { device: 'iPad Mini landscape', upright: false },
];

// Resolves once the engine has taken what the page was given and sleeps again (two more waits for input), and the
// page has drawn two frames since.
async function settled(session) {
  const waits = await look(session, () => Module.engineIdle.waits);
  await until(session, 'the engine idle', (from) => Module.engineIdle.waits >= from + 2, waits);
  await look(session, () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

const touch = (session, type, point) => session.send('Input.dispatchTouchEvent', { type,
  touchPoints: point ? [{ x: point.x, y: point.y, id: 1 }] : [] });
async function tap(session, point) {
  await touch(session, 'touchStart', point);
  await touch(session, 'touchEnd');
}
// A key pressed and released as a player does: released once the engine has taken its press. The browser lets the
// page ask for the full screen only while it handles input, and the engine's request after F4 is carried out at the
// key's release.
const key = async (session, name, code, keyCode) => {
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: name, code, windowsVirtualKeyCode: keyCode });
  await settled(session);
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: name, code, windowsVirtualKeyCode: keyCode });
};

function boxOf(id) {
  const element = document.getElementById(id);
  const box = element.getBoundingClientRect();
  return { x: box.x, y: box.y, width: box.width, height: box.height, hidden: element.hidden ||
    getComputedStyle(element).display === 'none' };
}

// The page's figures: the canvas's box, the screen's (the layout viewport) and whether every line of the page is
// on the screen.
function figures() {
  const canvas = document.getElementById('canvas').getBoundingClientRect();
  const inside = (id) => {
    const element = document.getElementById(id);
    const box = element.getBoundingClientRect();
    return element.hidden || (box.left >= 0 && box.right <= innerWidth + 0.5 && box.top >= 0 &&
      box.bottom <= innerHeight + 0.5);
  };
  return {
    canvas: { x: canvas.x, y: canvas.y, width: canvas.width, height: canvas.height },
    screen: { width: innerWidth, height: innerHeight },
    outside: ['intro', 'data-source', 'choose-files', 'fullscreen', 'sound-hint', 'turn-hint'].filter((id) => !inside(id)),
    overflow: document.documentElement.scrollWidth - innerWidth,
  };
}

function shares(seen) {
  return { height: seen.canvas.height / seen.screen.height, width: seen.canvas.width / seen.screen.width,
    area: (seen.canvas.width * seen.canvas.height) / (seen.screen.width * seen.screen.height) };
}

const percent = (value) => (value * 100).toFixed(1) + '%';

// Which of the button's three looks the canvas shows: the reference frame nearest to the screenshot over the
// button's area, sampled at the canvas's scale.
async function buttonLook(page, canvasBox) {
  const [x, y, width, height] = button.reach;
  const scale = canvasBox.width / layout.width;
  const clip = { x: canvasBox.x + x * scale, y: canvasBox.y + y * scale, width: width * scale, height: height * scale };
  const shot = decodePng(Buffer.from(await page.screenshot({ clip, type: 'png', captureBeyondViewport: false })));
  const distance = (frame) => {
    let sum = 0;
    for (let row = 0; row < height; ++row) {
      for (let column = 0; column < width; ++column) {
        const from = ((y + row) * frame.width + x + column) * 3;
        const to = (Math.min(shot.height - 1, Math.floor((row + 0.5) * shot.height / height)) * shot.width +
          Math.min(shot.width - 1, Math.floor((column + 0.5) * shot.width / width))) * 3;
        for (let channel = 0; channel < 3; ++channel) {
          sum += Math.abs(frame.rgb[from + channel] - shot.rgb[to + channel]);
        }
      }
    }
    return sum / (width * height * 3);
  };
  const distances = Object.entries(looks).map(([name, frame]) => [name, distance(frame)]);
  distances.sort((a, b) => a[1] - b[1]);
  return distances[0][0];
}

async function waitForLook(page, canvasBox, wanted) {
  const deadline = Date.now() + 10000;
  let seen;
  do {
    seen = await buttonLook(page, canvasBox);
    if (seen === wanted) {
      return seen;
    }
    await sleep(20);
  } while (Date.now() < deadline);
  return seen;
}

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

// A fresh player on the device: the page open and the engine's menu up, its sound not yet started.
async function openOnDevice(device, { withoutElementFullScreen = false } = {}) {
  const context = await chromium.browser.createBrowserContext();
  const problems = [];
  // As an iPhone's browser: no element but a video goes full screen.
  const prepare = withoutElementFullScreen ? (page) => page.evaluateOnNewDocument(() => {
    for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled']) {
      Object.defineProperty(Document.prototype, name, { configurable: true, get: () => false });
    }
  }) : null;
  const page = await openPage(context, server.url, problems, KnownDevices[device].viewport, prepare);
  const session = await page.createCDPSession();
  await until(session, 'the menu', () => window.Module && Module.calledRun === true && Module.engineIdle &&
    Module.engineIdle.waits > 2 && window.__soundMeter.contexts.length > 0 &&
    !document.getElementById('fullscreen').disabled);
  return { context, page, session, problems };
}

// Whether the settings file says fullscreen = wanted.
function savedFullScreen(path, wanted) {
  try {
    return new RegExp('^fullscreen = ' + wanted + '$', 'm').test(FS.readFile(path, { encoding: 'utf8' }));
  } catch {
    return false;
  }
}

describe('the site on a phone or tablet', () => {
  for (const { device, upright } of cases) {
    test(`${device}: sound from the first tap, touch manners, the game's share of the screen, full screen`,
      async (t) => {
        const { context, page, session, problems } = await openOnDevice(device);
        try {
          // Before any gesture the sound waits, and the page says to tap.
          assert.deepEqual(await look(session, () => window.__soundMeter.contexts.map((audio) => audio.state)),
            ['suspended']);
          assert.equal(await look(session, () => document.getElementById('sound-hint').textContent),
            'Tap the game to turn the sound on.');
          assert.equal(await look(session, () => document.getElementById('sound-hint').hidden), false);

          // The layout: every line on the screen, the game as large as the figures ask.
          const seen = await look(session, figures);
          assert.deepEqual(seen.outside, []);
          assert.equal(seen.overflow, 0);
          const share = shares(seen);
          assert.ok(Math.abs(seen.canvas.width / seen.canvas.height - 4 / 3) < 0.02, JSON.stringify(seen.canvas));
          const turnHint = await look(session, boxOf, 'turn-hint');
          if (upright) {
            assert.ok(share.width >= 0.99, `the game is ${percent(share.width)} of the width`);
            assert.equal(turnHint.hidden, false, 'the turn hint shows upright');
            assert.match(await look(session, () => document.getElementById('turn-hint').textContent), /sideways/);
          } else {
            assert.ok(share.height >= SIDEWAYS_SHARE, `the game is ${percent(share.height)} of the height`);
            assert.equal(turnHint.hidden, true, 'no turn hint sideways');
          }

          // A tap on a button: the pressed look while the finger is down, the released one after.
          const canvas = seen.canvas;
          const scale = canvas.width / layout.width;
          const centre = { x: canvas.x + button.centre[0] * scale, y: canvas.y + button.centre[1] * scale };
          assert.equal(await buttonLook(page, canvas), 'normal');
          await touch(session, 'touchStart', centre);
          assert.equal(await waitForLook(page, canvas, 'pressed'), 'pressed');
          await touch(session, 'touchEnd');
          assert.equal(await waitForLook(page, canvas, 'highlighted'), 'highlighted');

          // That first tap started the sound, and the hint went only then.
          await until(session, 'the sound', () => window.__soundMeter.contexts.some((audio) => audio.state === 'running'));
          await until(session, 'the hint to go', () => document.getElementById('sound-hint').hidden);
          const blocks = await look(session, () => window.__soundMeter.blocks);
          await until(session, 'sound played', (from) => window.__soundMeter.blocks > from + 2, blocks);
          // The game kept its size and place when the hint went: the next tap lands where the finger aims.
          assert.deepEqual((await look(session, figures)).canvas, canvas, 'the game moved when the sound started');

          // The touch left the game focused, without the keyboard's frame; the keyboard brings the frame back.
          assert.equal(await look(session, () => document.activeElement.id), 'canvas');
          assert.equal(await look(session, () => getComputedStyle(document.getElementById('canvas')).outlineStyle),
            'none');

          // Two fingers spreading on the game and a double tap zoom nothing, scroll nothing.
          await session.send('Input.synthesizePinchGesture', { x: centre.x, y: centre.y, scaleFactor: 2,
            gestureSourceType: 'touch' });
          await tap(session, { x: canvas.x + 20, y: canvas.y + 20 });
          await tap(session, { x: canvas.x + 20, y: canvas.y + 20 });
          await settled(session);
          assert.deepEqual(await look(session, () => [visualViewport.scale, scrollX, scrollY]), [1, 0, 0]);

          // The control takes the whole screen for the game, as F4 does, and the setting says so.
          const control = await look(session, boxOf, 'fullscreen');
          assert.equal(await look(session, () => document.getElementById('fullscreen').textContent), 'Full screen');
          await tap(session, { x: control.x + control.width / 2, y: control.y + control.height / 2 });
          await until(session, 'full screen', () => document.fullscreenElement === document.getElementById('canvas'));
          await until(session, 'the setting on', savedFullScreen, SETTINGS_FILE, 'on');
          await until(session, 'the control\'s label', () =>
            document.getElementById('fullscreen').textContent === 'Leave full screen');
          const full = await until(session, 'the canvas on the screen', () => {
            const box = document.getElementById('canvas').getBoundingClientRect();
            const style = getComputedStyle(document.getElementById('canvas'));
            // The runtime letterboxes the canvas with its padding.
            const height = box.height - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
            const width = box.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
            // SDL's renderer draws the game at its aspect inside the canvas.
            const game = { width: Math.min(width, height * 4 / 3), height: Math.min(height, width * 3 / 4) };
            return height > 0 && { canvas: game, screen: { width: innerWidth, height: innerHeight } };
          });
          const fullShare = shares(full);
          if (upright) {
            assert.ok(fullShare.width >= 0.99, `full screen: ${percent(fullShare.width)} of the width`);
          } else {
            assert.ok(fullShare.height >= FULL_SCREEN_SHARE, `full screen: ${percent(fullShare.height)} of the height`);
          }

          // F4 leaves, and the setting follows.
          await key(session, 'F4', 'F4', 115);
          await until(session, 'full screen left', () => document.fullscreenElement === null);
          await until(session, 'the setting off', savedFullScreen, SETTINGS_FILE, 'off');
          await until(session, 'the control\'s label back', () => document.getElementById('fullscreen').textContent === 'Full screen');

          // The control again, then the browser's own way out: the engine follows that too and saves it.
          await tap(session, { x: control.x + control.width / 2, y: control.y + control.height / 2 });
          await until(session, 'full screen again', () => document.fullscreenElement !== null);
          await until(session, 'the setting on again', savedFullScreen, SETTINGS_FILE, 'on');
          await look(session, () => document.exitFullscreen());
          await until(session, 'the setting off after the browser left', savedFullScreen, SETTINGS_FILE, 'off');
          const back = await until(session, 'the page back', () => {
            const box = document.getElementById('canvas').getBoundingClientRect();
            return document.fullscreenElement === null && box.width > 0 && { width: box.width, height: box.height };
          });
          assert.ok(Math.abs(back.width - canvas.width) <= 1 && Math.abs(back.height - canvas.height) <= 1,
            JSON.stringify([back, canvas]));
          await until(session, 'the control\'s label back', () => document.getElementById('fullscreen').textContent === 'Full screen');

          // After the browser's own way out F4 enters again, and leaves.
          await key(session, 'F4', 'F4', 115);
          await until(session, 'full screen by F4', () => document.fullscreenElement === document.getElementById('canvas'));
          await until(session, 'the setting on by F4', savedFullScreen, SETTINGS_FILE, 'on');
          // The control follows at the browser's change event, which may come a frame after the element is set.
          await until(session, 'the control\'s label', () =>
            document.getElementById('fullscreen').textContent === 'Leave full screen' &&
            document.getElementById('fullscreen').getAttribute('aria-pressed') === 'true');
          await key(session, 'F4', 'F4', 115);
          await until(session, 'full screen left by F4', () => document.fullscreenElement === null);
          await until(session, 'the setting off by F4', savedFullScreen, SETTINGS_FILE, 'off');
          await until(session, 'the control\'s label back', () =>
            document.getElementById('fullscreen').textContent === 'Full screen' &&
            document.getElementById('fullscreen').getAttribute('aria-pressed') === 'false');

          // A key press brings the keyboard's focus frame back.
          await key(session, 'Tab', 'Tab', 9);
          await key(session, 'Tab', 'Tab', 9);
          await look(session, () => document.getElementById('canvas').focus());
          await key(session, 'Shift', 'ShiftLeft', 16);
          assert.equal(await look(session, () => getComputedStyle(document.getElementById('canvas')).outlineStyle),
            'solid');

          t.diagnostic(`${device}: sound starts at the first tap; the game is ${canvas.width.toFixed(1)} x ` +
            `${canvas.height.toFixed(1)} of ${seen.screen.width} x ${seen.screen.height}: ${percent(share.height)} ` +
            `of the height, ${percent(share.area)} of the area; in full screen ${full.canvas.width.toFixed(1)} x ` +
            `${full.canvas.height.toFixed(1)} of ${full.screen.width} x ${full.screen.height}: ` +
            `${percent(fullShare.height)} of the height, ${percent(fullShare.area)} of the area`);
          assert.deepEqual(problems, []);
        } finally {
          await context.close();
        }
      });
  }

  test('without element full screen (an iPhone) the control and F4 show the game alone, until the control, Escape or F4',
    async (t) => {
      const { context, session, problems } = await openOnDevice('Pixel 5 landscape', { withoutElementFullScreen: true });
      try {
        const before = await look(session, figures);
        for (const [enter, leave] of [['control', 'control'], ['control', 'Escape'], ['F4', 'F4']]) {
          const control = await look(session, boxOf, 'fullscreen');
          if (enter === 'control') {
            await tap(session, { x: control.x + control.width / 2, y: control.y + control.height / 2 });
          } else {
            await key(session, 'F4', 'F4', 115);
          }
          await until(session, 'the game alone', () => document.documentElement.classList.contains('game-only'));
          await until(session, 'the setting on', savedFullScreen, SETTINGS_FILE, 'on');
          const alone = await until(session, 'the canvas resized', (height) => {
            const box = document.getElementById('canvas').getBoundingClientRect();
            return box.height > height && { canvas: { width: box.width, height: box.height },
              screen: { width: innerWidth, height: innerHeight },
              shown: ['intro', 'data-source', 'choose-files', 'sound-hint'].filter((id) =>
                getComputedStyle(document.getElementById(id)).display !== 'none' &&
                document.getElementById(id).getClientRects().length > 0) };
          }, before.canvas.height - 1);
          assert.equal(await look(session, () => document.fullscreenElement), null);
          assert.deepEqual(alone.shown, []);
          const share = shares(alone);
          assert.ok(share.height >= FULL_SCREEN_SHARE, `the game alone: ${percent(share.height)} of the height`);
          assert.equal(await look(session, () => document.getElementById('fullscreen').textContent), 'Leave full screen');
          if (leave === 'control') {
            const exit = await look(session, boxOf, 'fullscreen');
            await tap(session, { x: exit.x + exit.width / 2, y: exit.y + exit.height / 2 });
          } else if (leave === 'Escape') {
            await key(session, 'Escape', 'Escape', 27);
          } else {
            await key(session, 'F4', 'F4', 115);
          }
          await until(session, 'the page back', () => !document.documentElement.classList.contains('game-only'));
          await until(session, 'the setting off', savedFullScreen, SETTINGS_FILE, 'off');
          const again = await look(session, figures);
          assert.deepEqual(again.outside, []);
          assert.deepEqual(again.canvas, before.canvas);
          t.diagnostic(`the game alone: ${alone.canvas.width.toFixed(1)} x ${alone.canvas.height.toFixed(1)} of ` +
            `${alone.screen.width} x ${alone.screen.height}: ${percent(share.height)} of the height, ` +
            `${percent(share.area)} of the area; entered by ${enter}, left by ${leave}`);
        }
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });

  test('WebKitGTK at a phone\'s size sideways and upright: every line on the screen, the game at its share',
    async (t) => {
      const launched = await launchEngine('webkit');
      try {
        await openSite(launched, server.url);
        for (const { width, height } of [{ width: 851, height: 393 }, { width: 393, height: 851 }]) {
          await launched.page.fitViewport({ width, height });
          const deadline = Date.now() + 30000;
          let seen;
          do {
            seen = await launched.page.evaluate(figures);
            if (seen.canvas.height > 0 && seen.screen.height === height) {
              break;
            }
            await sleep(100);
          } while (Date.now() < deadline);
          // MiniBrowser's window is at least about 450 pixels wide: upright it is as narrow as it gets.
          assert.equal(seen.screen.height, height);
          assert.ok(seen.screen.width === width || (width < height && seen.screen.width < height / 1.7),
            JSON.stringify(seen.screen));
          assert.deepEqual(seen.outside, []);
          assert.equal(seen.overflow, 0);
          const share = shares(seen);
          if (width > height) {
            assert.ok(share.height >= SIDEWAYS_SHARE, `${percent(share.height)} of the height`);
          } else {
            assert.ok(share.width >= 0.99, `${percent(share.width)} of the width`);
          }
          t.diagnostic(`WebKitGTK ${width} x ${height}: the game ${Math.round(seen.canvas.width)} x ` +
            `${Math.round(seen.canvas.height)}, ${percent(share.height)} of the height, ${percent(share.area)} of the area`);
        }
      } finally {
        await launched.close();
      }
    });
});
