// What the browser tests share: the site's server, headless Chromium, frames read from the page and from files,
// their comparison, and the sound meter put into the page before the engine starts.
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createServer, request as httpRequest } from 'node:http';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import puppeteer from 'puppeteer-core';

const here = new URL('.', import.meta.url).pathname;
export const SITE_DIR = resolve(process.env.TARNWICK_WEB_SITE ?? join(here, '../../build-web'));
// menu.json, the expected menu frames and linux-menu.ppm, the native program's window on the same settings.
export const FRAMES_DIR = resolve(process.env.TARNWICK_WEB_FRAMES ?? join(SITE_DIR, 'test-frames'));
// The sample set's archives, given to the page as the player's own files; QUIET_MUSIC is a music archive
// without the menu's music (scripts/web.sh packs it), so that only the clicks are heard.
export const SAMPLE_DATA_DIR = resolve(process.env.TARNWICK_WEB_SAMPLE ?? join(here, '../../build/sample/data'));
export const QUIET_MUSIC = join(FRAMES_DIR, 'quiet', 'music.q7r');
// The native build's data kit, beside its sample set.
export const KIT = resolve(process.env.TARNWICK_WEB_KIT ?? join(SAMPLE_DATA_DIR, '../../tools/q7r-kit'));
const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

export const HOME = '/home/web_user';
export const SETTINGS_FILE = HOME + '/.tarnwick/tarnwick.cfg';
// The native program's window is captured with the pointer here (scripts/screenshot.sh).
export const LINUX_POINTER = { x: 600, y: 540 };

export function menuLayout() {
  return JSON.parse(readFileSync(join(FRAMES_DIR, 'menu.json'), 'utf8'));
}

// Starts the site's own server on a free port; resolves to { url, stop }. With plain set it sends no isolation
// headers, as a static host that cannot set them.
export function startServer(siteDir = SITE_DIR, { plain = false } = {}) {
  return new Promise((resolvePromise, reject) => {
    const server = spawn(process.execPath, [join(siteDir, 'serve.mjs'), ...(plain ? ['--plain'] : []), '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const found = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (found) {
        resolvePromise({
          url: found[1],
          stop: () => new Promise((done) => {
            if (server.exitCode !== null || server.signalCode !== null) {
              done();
              return;
            }
            server.removeAllListeners('exit');
            server.on('exit', () => done());
            server.kill();
          }),
        });
      }
    });
    server.on('exit', (code) => reject(new Error('the server ended with ' + code + ': ' + output)));
  });
}

// Headless Chromium on a fresh profile; extraArgs are added to its command line (e.g. --disable-webgl).
// Python's own static file server in the site's folder, as many hosts serve files: no isolation headers, no
// compressed forms, no ranges. Resolves to { url, stop }.
export function startPythonServer(siteDir = SITE_DIR) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', siteDir],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let output = '';
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const found = /port (\d+)/.exec(output);
      if (found) {
        resolve({
          url: `http://127.0.0.1:${found[1]}/`,
          stop: () => new Promise((done) => {
            if (server.exitCode !== null || server.signalCode !== null) {
              done();
              return;
            }
            server.on('exit', () => done());
            server.kill();
          }),
        });
      }
    });
    server.on('exit', (code) => reject(new Error('python3 -m http.server ended with ' + code + ': ' + output)));
  });
}

export async function launchBrowser(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'tarnwick-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=document-user-activation-required',
      '--force-device-scale-factor=1', '--use-fake-ui-for-media-stream', ...extraArgs],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Counts sound onsets in what SDL hands the browser: a block with sound after at least `quietSeconds` of silence.
// Installed before any page script runs; it only watches the audio, it changes nothing.
function installSoundMeter() {
  const meter = { contexts: [], blocks: 0, seconds: 0, onsets: 0, loudBlocks: 0, quietSeconds: 1e9, peak: 0 };
  window.__soundMeter = meter;
  const Original = window.AudioContext || window.webkitAudioContext;
  if (!Original) {
    return;
  }
  class MeteredContext extends Original {
    constructor(...args) {
      super(...args);
      meter.contexts.push(this);
    }
  }
  window.AudioContext = MeteredContext;
  window.webkitAudioContext = MeteredContext;
  const property = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  const create = Original.prototype.createScriptProcessor;
  Original.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (value) => {
        handler = value;
        property.set.call(node, value ? (event) => {
          value.call(node, event);
          const buffer = event.outputBuffer;
          meter.blocks += 1;
          meter.seconds += buffer.duration;
          let loud = false;
          for (let channel = 0; channel < buffer.numberOfChannels && !loud; ++channel) {
            const samples = buffer.getChannelData(channel);
            for (let i = 0; i < samples.length; ++i) {
              meter.peak = Math.max(meter.peak, Math.abs(samples[i]));
              if (Math.abs(samples[i]) > 1e-4) {
                loud = true;
                break;
              }
            }
          }
          if (loud) {
            meter.loudBlocks += 1;
            if (meter.quietSeconds >= 0.25) {
              meter.onsets += 1;
            }
            meter.quietSeconds = 0;
          } else {
            meter.quietSeconds += buffer.duration;
          }
        } : null);
      },
    });
    return node;
  };
}

// Counts the draw calls of every WebGL context of the page: the engine draws only when it presents a frame.
// Also notes when the first draw came (ms after the page's navigation began): the engine's first present is its
// whole first frame.
function installDrawCounter() {
  window.__draws = 0;
  window.__firstDrawAt = null;
  for (const name of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const prototype = window[name] && window[name].prototype;
    if (!prototype) {
      continue;
    }
    for (const method of ['drawArrays', 'drawElements']) {
      const original = prototype[method];
      prototype[method] = function (...args) {
        window.__draws += 1;
        window.__firstDrawAt ??= performance.now();
        return original.apply(this, args);
      };
    }
  }
}

// The page's size when a test gives none: room for the 800 x 600 menu with the text above and the bar below.
export const VIEWPORT = { width: 800, height: 800, deviceScaleFactor: 1 };

// A page that records its console errors and uncaught exceptions, with the sound meter and the draw counter
// installed; prepare(page), when given, runs before the page is loaded.
export async function openPage(context, url, problems, viewport = VIEWPORT, prepare = null) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(installSoundMeter);
  await page.evaluateOnNewDocument(installDrawCounter);
  if (prepare) {
    await prepare(page);
  }
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push('console error: ' + message.text());
    }
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  // The engine's message box is the browser's alert; the player closes it.
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(url);
  return page;
}

// Runs fn(...args) in the page through the DevTools session, without a user gesture (Puppeteer's page.evaluate and
// waitForFunction grant one, which would let the page start its sound or go full screen); resolves to fn's awaited
// value. A page or a DevTools session stands for its session.
export async function look(pageOrSession, fn, ...args) {
  const session = typeof pageOrSession.send === 'function' ? pageOrSession : await sessionOf(pageOrSession);
  const expression = `(${fn.toString()})(...${JSON.stringify(args)})`;
  const { result, exceptionDetails } = await session.send('Runtime.evaluate', { expression, returnByValue: true,
    awaitPromise: true, userGesture: false });
  if (exceptionDetails) {
    throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
  }
  return result.value;
}

// Polls fn in the page, without a user gesture, until it gives a true value; resolves to that value. A page that is
// between two documents is asked again. The limit is for a failing case only.
export async function untilWithin(pageOrSession, timeoutMs, what, fn, ...args) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let failure = null;
    try {
      const value = await look(pageOrSession, fn, ...args);
      if (value) {
        return value;
      }
    } catch (error) {
      failure = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`waited ${timeoutMs} ms for ${what}` + (failure ? `: ${failure.message}` : ''));
    }
    await sleep(10);
  }
}

export const until = (pageOrSession, what, fn, ...args) => untilWithin(pageOrSession, 10000, what, fn, ...args);

const sessions = new WeakMap();
async function sessionOf(page) {
  if (!sessions.has(page)) {
    sessions.set(page, await page.createCDPSession());
  }
  return sessions.get(page);
}

// Resolves once the engine's runtime runs (its files are readable from the page).
export async function waitForRuntime(page) {
  await untilWithin(page, 60000, 'the engine to run', () => window.Module && Module.calledRun === true);
}

// How often the engine's loop has gone to sleep waiting for input.
export async function idleWaits(page) {
  return look(page, () => (window.Module && Module.engineIdle ? Module.engineIdle.waits : 0));
}

// Resolves once the engine's loop has taken what is queued and sleeps again: two more waits for input (the first
// may have begun before the input came).
export async function waitForEngineIdle(page, timeoutMs = 10000) {
  const start = await idleWaits(page);
  await untilWithin(page, timeoutMs, 'the engine idle',
    (count) => Module.engineIdle && Module.engineIdle.waits >= count + 2, start);
}

// A proxy in front of the site's server that counts, per path, the requests, the answers by status and the bytes
// sent back (headers and body as they travel); resolves to { url, log, reset, stop }. A port of 0 picks a free one;
// another port lets a proxy take the place of one stopped before (the pages' origin stays the same). delayMs(path)
// gives how long a request waits before it is passed on, as a slow network would keep it.
export function startCountingProxy(target, port = 0, { delayMs = () => 0 } = {}) {
  const targetUrl = new URL(target);
  const log = { requests: new Map(), statuses: new Map(), bytes: 0 };
  const reset = () => {
    log.requests.clear();
    log.statuses.clear();
    log.bytes = 0;
  };
  const server = createServer((request, response) => {
    const path = new URL(request.url, target).pathname;
    log.requests.set(path, (log.requests.get(path) ?? 0) + 1);
    const delay = delayMs(path);
    if (delay > 0) {
      request.pause();
      setTimeout(() => forward(request, response, path), delay);
      return;
    }
    forward(request, response, path);
  });
  function forward(request, response, path) {
    const upstream = httpRequest({ host: targetUrl.hostname, port: targetUrl.port, path: request.url,
      method: request.method, headers: request.headers }, (answer) => {
      const key = path + ' ' + answer.statusCode;
      log.statuses.set(key, (log.statuses.get(key) ?? 0) + 1);
      log.bytes += Object.entries(answer.headers).reduce((sum, [name, value]) => sum + name.length +
        String(value).length + 4, 20);
      answer.on('data', (chunk) => {
        log.bytes += chunk.length;
      });
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    upstream.on('error', () => response.destroy());
    request.pipe(upstream);
    request.resume();
  }
  return new Promise((resolvePromise) => {
    server.listen(port, '127.0.0.1', () => {
      resolvePromise({
        url: `http://127.0.0.1:${server.address().port}/`,
        log,
        reset,
        stop: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}

// Both read and write without a user gesture: the browser would remember one across the reload that follows, and let
// the page's sound start without the player.
export async function readPageFile(page, path) {
  return look(page, (file) => {
    try {
      return FS.readFile(file, { encoding: 'utf8' });
    } catch {
      return null;
    }
  }, path);
}

// Writes a file of the player's home and waits until the browser storage holds it. The engine's start saves its
// own files and the page copies them to the storage meanwhile; the file is written once those copies are done, and
// copied through the page's own queue, until the storage gives it back as written.
export async function writePageFile(page, path, text) {
  await untilWithin(page, 30000, 'the engine\'s own files stored', () => Module.savedCount > 0 && syncRunning === null);
  await look(page, async (file, contents) => {
    FS.writeFile(file, contents);
    const stored = () => new Promise((done) => {
      const request = indexedDB.open(HOME);
      request.onerror = () => done(null);
      request.onsuccess = () => {
        const read = request.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(file);
        read.onerror = () => done(null);
        read.onsuccess = () => {
          request.result.close();
          done(read.result ? new TextDecoder().decode(read.result.contents) : null);
        };
      };
    });
    const deadline = Date.now() + 20000;
    do {
      await persist();
    } while ((await stored()) !== contents && Date.now() < deadline);
  }, path, text);
}

export async function canvasBox(page) {
  return look(page, () => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
}

// The canvas as the page shows it, decoded into { width, height, rgb }.
// Taken as Puppeteer's screenshot takes it, through the page's own DevTools session, which holds the emulated
// screen's pixel density (a session of our own would capture at another scale); Puppeteer's screenshot itself first
// reads the page's scroll position with a user gesture.
export async function canvasFrame(page) {
  // The canvas's box in whole pixels, within the visible part of the page.
  const clip = await look(page, () => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    const x = Math.round(box.x);
    const y = Math.round(box.y);
    const view = window.visualViewport;
    const left = Math.max(x, view.pageLeft);
    const top = Math.max(y, view.pageTop);
    const right = Math.min(x + Math.round(box.width + box.x - x), view.pageLeft + view.width);
    const bottom = Math.min(y + Math.round(box.height + box.y - y), view.pageTop + view.height);
    return { x: left, y: top, width: Math.max(right - left, 0), height: Math.max(bottom - top, 0), scale: 1 };
  });
  const { data } = await page._client().send('Page.captureScreenshot',
    { format: 'png', clip, captureBeyondViewport: false });
  return decodePng(Buffer.from(data, 'base64'));
}

// A minimal PNG reader for Chromium's screenshots: 8-bit RGB or RGBA, not interlaced.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let colourType = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) {
        throw new Error('unsupported PNG layout');
      }
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) {
        value += left;
      } else if (filter === 2) {
        value += up;
      } else if (filter === 3) {
        value += (left + up) >> 1;
      } else if (filter === 4) {
        const estimate = left + up - upLeft;
        const toLeft = Math.abs(estimate - left);
        const toUp = Math.abs(estimate - up);
        const toUpLeft = Math.abs(estimate - upLeft);
        value += toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      }
      pixels[y * stride + i] = value & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += channels, j += 3) {
    rgb[j] = pixels[i];
    rgb[j + 1] = pixels[i + 1];
    rgb[j + 2] = pixels[i + 2];
  }
  return { width, height, rgb };
}

// A binary PPM (P6, maximum 255) as { width, height, rgb }.
export function readPpm(path) {
  const bytes = readFileSync(path);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.toString('latin1', 0, 64));
  if (!header) {
    throw new Error(path + ' is no binary PPM');
  }
  return { width: Number(header[1]), height: Number(header[2]), rgb: bytes.subarray(header[0].length) };
}

// How many pixels differ outside the ignored rectangles ({ x, y, width, height }), and the first of them.
export function compareFrames(actual, expected, ignored = []) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return { count: -1, first: `sizes differ: ${actual.width}x${actual.height} against ${expected.width}x${expected.height}` };
  }
  let count = 0;
  let first = '';
  for (let y = 0; y < actual.height; ++y) {
    for (let x = 0; x < actual.width; ++x) {
      if (ignored.some((box) => x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)) {
        continue;
      }
      const i = (y * actual.width + x) * 3;
      if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
          actual.rgb[i + 2] !== expected.rgb[i + 2]) {
        if (count === 0) {
          first = `(${x}, ${y}) is ${actual.rgb.subarray(i, i + 3).join(',')}, expected ${expected.rgb.subarray(i, i + 3).join(',')}`;
        }
        count += 1;
      }
    }
  }
  return { count, first };
}

// The software cursor at the pointer, left out of every comparison.
export function cursorArea(pointer) {
  return { x: pointer.x - 8, y: pointer.y - 8, width: 64, height: 64 };
}

// Polls the canvas until it equals the frame outside the cursor; resolves to the last comparison.
export async function waitForFrame(page, expected, pointer, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let result;
  do {
    // A pointer that moved before the engine listened is known to it only after the next move.
    await moveTo(page, { x: pointer.x + 1, y: pointer.y });
    await moveTo(page, pointer);
    result = compareFrames(await canvasFrame(page), expected, [cursorArea(pointer)]);
    if (result.count === 0) {
      return result;
    }
    await new Promise((done) => setTimeout(done, 100));
  } while (Date.now() < deadline);
  return result;
}

// Moves the mouse to a point of the frame (the canvas shows the frame at its own size).
export async function moveTo(page, point) {
  const box = await canvasBox(page);
  await page.mouse.move(box.x + point.x, box.y + point.y);
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A player's own archives of a real game's size, made by the data kit in DIR: the sample set's entries and, beside
// them, `entries` more of equal size (bytes that do not compress) up to about `bytes`, for each archive.
// Resolves to the two archives' paths.
export function makeLargeArchives(dir, { main, music }) {
  const made = {};
  for (const [name, { bytes, entries }] of [['valdmoor.q7r', main], ['music.q7r', music]]) {
    const unpacked = join(dir, name + '.entries');
    execFileSync(KIT, ['extract', join(SAMPLE_DATA_DIR, name), unpacked], { stdio: 'ignore' });
    for (const extra of readdirSync(unpacked, { withFileTypes: true })) {
      if (!extra.isFile()) {
        rmSync(join(unpacked, extra.name), { recursive: true });
      }
    }
    const size = Math.max(1, Math.floor((bytes - statSync(join(SAMPLE_DATA_DIR, name)).size) / entries));
    for (let index = 0; index < entries; ++index) {
      writeFileSync(join(unpacked, `filler.${String(index).padStart(5, '0')}.q7d`), randomBytes(size));
    }
    made[name] = join(dir, name);
    execFileSync(KIT, ['pack', unpacked, made[name]], { stdio: 'ignore' });
    rmSync(unpacked, { recursive: true });
  }
  return made;
}
