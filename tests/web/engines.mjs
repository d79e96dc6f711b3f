// The three browser engines the site is tested in, behind one small page interface:
//   chromium  Debian's chromium, headless, through Puppeteer (the Chrome DevTools Protocol);
//   firefox   Debian's firefox-esr in a window of a private X server, through Puppeteer's WebDriver BiDi; WebGL can
//             be turned off with its own preference;
//   webkit    WebKitGTK's MiniBrowser in a window of a private X server, through Debian's WebKitWebDriver and the
//             classic W3C WebDriver protocol (plain HTTP requests from here).
// Every launch has a fresh profile. A page of any engine gives: goto, evaluate, waitFor, the mouse (move, down, up),
// the canvas as the player sees it (frame) and the page's errors (errors). No browser is downloaded: each engine
// is the machine's own, found at the paths below or those of the environment variables of the same names.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer as createHttpServer, request as httpRequest } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { VIEWPORT, decodePng, launchBrowser, sleep } from './support.mjs';

export const FIREFOX = process.env.FIREFOX ?? '/usr/bin/firefox-esr';
export const WEBKIT_DRIVER = process.env.WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// One private X server for the engines that need a window (Firefox with WebGL, MiniBrowser), started on first
// use and ended with the process; a DISPLAY already set is used as it is.
let display = process.env.DISPLAY ?? null;
let xvfb = null;
async function ensureDisplay() {
  if (display) {
    return display;
  }
  xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  xvfb.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  const number = await new Promise((resolve, reject) => {
    let output = '';
    xvfb.stdio[3].on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n')) {
        resolve(output.trim());
      }
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${errors}`)));
  });
  xvfb.unref();
  xvfb.stdio[3].unref?.();
  xvfb.stderr.unref?.();
  display = ':' + number;
  return display;
}
process.on('exit', () => xvfb?.kill());

// Puppeteer's page (Chromium or Firefox) as an engine page.
class PuppeteerPage {
  constructor(page, problems) {
    this.page = page;
    this.problems = problems;
    this.session = null;
  }

  async goto(url) {
    await this.page.goto(url);
  }

  async errors() {
    return [...this.problems];
  }

  // Chromium takes Puppeteer's own evaluations for a user gesture, which would let the page's sound start: there
  // the harness asks through a DevTools session without one, as the other engines' drivers do.
  async evaluate(fn, ...args) {
    if (!this.session) {
      return this.page.evaluate(fn, ...args);
    }
    const reply = await this.session.send('Runtime.evaluate', { expression: `(${fn.toString()})(...${
      JSON.stringify(args)})`, returnByValue: true, awaitPromise: true, userGesture: false });
    if (reply.exceptionDetails) {
      throw new Error(reply.exceptionDetails.exception?.description ?? reply.exceptionDetails.text);
    }
    return reply.result.value;
  }

  async waitFor(fn, timeoutMs, ...args) {
    const deadline = Date.now() + timeoutMs;
    while (!await this.evaluate(fn, ...args).catch(() => false)) {
      if (Date.now() >= deadline) {
        throw new Error(`waiting for ${fn.toString().slice(0, 80)} failed: ${timeoutMs} ms exceeded`);
      }
      await sleep(100);
    }
  }

  async move(x, y) {
    await this.page.mouse.move(x, y);
  }

  async down() {
    await this.page.mouse.down();
  }

  async up() {
    await this.page.mouse.up();
  }

  // The canvas as the page shows it, decoded into { width, height, rgb }.
  async frame() {
    const box = await canvasRect(this);
    return decodePng(Buffer.from(await this.page.screenshot({ clip: box, type: 'png' })));
  }
}

async function canvasRect(page) {
  return page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
}

// A page that records console errors and uncaught exceptions, at the tests' viewport.
async function openPuppeteerPage(browser, chromium = false) {
  const problems = [];
  const page = (await browser.pages())[0] ?? await browser.newPage();
  await page.setViewport(VIEWPORT);
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push('console error: ' + message.text());
    }
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('dialog', (dialog) => dialog.accept().catch(() => {}));
  const enginePage = new PuppeteerPage(page, problems);
  if (chromium) {
    enginePage.session = await page.createCDPSession();
  }
  return enginePage;
}

async function launchChromium() {
  const chromium = await launchBrowser();
  return {
    name: 'Chromium',
    pid: chromium.browser.process().pid,
    version: await chromium.browser.version(),
    page: await openPuppeteerPage(chromium.browser, true),
    close: chromium.close,
  };
}

// Firefox in a window: headless Firefox has no WebGL. Its profile is a fresh one of Puppeteer's in the temporary
// folder. WebGL off is Firefox's own preference, as a policy or a privacy setting sets it.
async function launchFirefox({ webgl = true } = {}) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: FIREFOX,
    headless: false,
    extraPrefsFirefox: {
      'webgl.disabled': !webgl,
      // Software GL (the X server has no GPU) is allowed as any GL is.
      'webgl.force-enabled': webgl,
      'browser.shell.checkDefaultBrowser': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.reportingpolicy.firstRun': false,
    },
    env: { ...process.env, DISPLAY: await ensureDisplay() },
    args: [`--width=${VIEWPORT.width + 200}`, `--height=${VIEWPORT.height + 200}`],
  });
  return {
    name: webgl ? 'Firefox' : 'Firefox without WebGL',
    pid: browser.process().pid,
    version: await browser.version(),
    page: await openPuppeteerPage(browser),
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The rectangle { x, y, width, height } (CSS pixels at a pixel ratio of 1) of a decoded frame.
export function cropFrame(frame, box) {
  const x = Math.round(box.x);
  const y = Math.round(box.y);
  const width = Math.min(Math.round(box.width), frame.width - x);
  const height = Math.min(Math.round(box.height), frame.height - y);
  const rgb = Buffer.alloc(Math.max(0, width * height * 3));
  for (let row = 0; row < height; ++row) {
    const from = ((y + row) * frame.width + x) * 3;
    frame.rgb.copy(rgb, row * width * 3, from, from + width * 3);
  }
  return { width: Math.max(0, width), height: Math.max(0, height), rgb };
}

// A page of MiniBrowser through classic WebDriver; its errors are those of the recorder (startRecordingProxy).
class WebDriverPage {
  constructor(base) {
    this.base = base;
    this.proxy = null;
  }

  async command(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok || (reply.value && reply.value.error)) {
      throw new Error(`WebDriver ${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
    }
    return reply.value;
  }

  async goto(url) {
    await this.command('POST', '/url', { url });
  }

  // The errors the recorder of the page (see startRecordingProxy) has seen.
  async errors() {
    const recorded = await this.evaluate(() => window.__pageErrors ?? ['no error recorder in the page']).catch(
      (error) => ['the page could not be asked for its errors: ' + error.message]);
    return recorded;
  }

  evaluate(fn, ...args) {
    return this.command('POST', '/execute/sync',
      { script: `return (${fn.toString()}).apply(null, arguments);`, args });
  }

  async waitFor(fn, timeoutMs, ...args) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (await this.evaluate(fn, ...args).catch(() => false)) {
        return;
      }
      if (Date.now() >= deadline) {
        throw new Error(`waiting for ${fn.toString().slice(0, 80)} failed: ${timeoutMs} ms exceeded`);
      }
      await sleep(100);
    }
  }

  async pointer(actions) {
    await this.command('POST', '/actions',
      { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  }

  async move(x, y) {
    await this.pointer([{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) }]);
  }

  async down() {
    await this.pointer([{ type: 'pointerDown', button: 0 }]);
  }

  async up() {
    await this.pointer([{ type: 'pointerUp', button: 0 }]);
  }

  // WebKitGTK's screenshots of one element come out black for a canvas: the canvas is cut from a screenshot of
  // the whole viewport.
  async frame() {
    const box = await canvasRect(this);
    const whole = decodePng(Buffer.from(await this.command('GET', '/screenshot'), 'base64'));
    return cropFrame(whole, box);
  }

  // Sizes the window so that the page's own room is the viewport (MiniBrowser's toolbar takes the rest).
  async fitViewport(viewport) {
    for (let attempt = 0; attempt < 3; ++attempt) {
      const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === viewport.width && inner[1] === viewport.height) {
        return;
      }
      const rect = await this.command('GET', '/window/rect');
      await this.command('POST', '/window/rect', { width: rect.width + viewport.width - inner[0],
        height: rect.height + viewport.height - inner[1] });
      await sleep(200);
    }
  }
}

// Classic WebDriver tells nothing of the page's errors, and MiniBrowser writes no console line for a page that
// automation opened. For MiniBrowser the site is reached through this proxy, which adds one script before the
// page's own to the site's page (index.html): it records uncaught exceptions, rejected promises nobody handled
// and console errors in window.__pageErrors, and changes nothing else. Every other answer, headers included, is
// passed on as the server sent it. Resolves to { url, stop }.
function recordErrors() {
  const errors = [];
  window.__pageErrors = errors;
  window.addEventListener('error', (event) => errors.push('page error: ' + (event.error?.message ?? event.message)));
  window.addEventListener('unhandledrejection', (event) => errors.push('page error: ' + (event.reason?.message ??
    String(event.reason))));
  const consoleError = console.error;
  console.error = (...args) => {
    errors.push('console error: ' + args.map(String).join(' '));
    consoleError.apply(console, args);
  };
}

function startRecordingProxy(target) {
  const targetUrl = new URL(target);
  const server = createHttpServer((request, response) => {
    const path = new URL(request.url, target).pathname;
    const isPage = path === '/' || path === '/index.html';
    const headers = { ...request.headers, host: targetUrl.host };
    if (isPage) {
      // The page is read whole and uncompressed, and never answered with 304: the recorder goes into every copy.
      delete headers['accept-encoding'];
      delete headers['if-none-match'];
      delete headers['if-modified-since'];
    }
    const upstream = httpRequest({ host: targetUrl.hostname, port: targetUrl.port, path: request.url,
      method: request.method, headers }, (answer) => {
      if (!isPage || answer.statusCode !== 200) {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
        return;
      }
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        const recorder = `<script>(${recordErrors.toString()})();</script>`;
        const text = Buffer.concat(chunks).toString('utf8');
        const head = /<head[^>]*>/i.exec(text) ?? /^\s*<!doctype[^>]*>/i.exec(text);
        const at = head ? head.index + head[0].length : 0;
        const page = text.slice(0, at) + recorder + text.slice(at);
        const body = Buffer.from(page, 'utf8');
        const sent = { ...answer.headers, 'content-length': body.length };
        delete sent.etag;
        response.writeHead(200, sent);
        response.end(request.method === 'HEAD' ? undefined : body);
      });
    });
    upstream.on('error', () => response.destroy());
    request.pipe(upstream);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      target: targetUrl.origin,
      url: `http://127.0.0.1:${server.address().port}/`,
      stop: () => new Promise((done) => {
        server.closeAllConnections();
        server.close(done);
      }),
    }));
  });
}

// WebKitGTK's web process cannot make its sandbox when run as root in a container, so it runs without;
// dbus-run-session gives MiniBrowser the session bus GTK asks for. Its home and caches are a fresh folder.
async function launchWebKit() {
  const port = await freePort();
  const environment = {
    ...process.env,
    DISPLAY: await ensureDisplay(),
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    // The X server has no GPU: drawing (WebGL included) goes through Mesa's software GL.
    LIBGL_ALWAYS_SOFTWARE: '1',
  };
  const home = mkdtempSync(join(tmpdir(), 'tarnwick-webkit-'));
  environment.HOME = home;
  environment.XDG_CACHE_HOME = join(home, 'cache');
  environment.XDG_DATA_HOME = join(home, 'data');
  environment.XDG_CONFIG_HOME = join(home, 'config');
  const driver = spawn('dbus-run-session', ['--', WEBKIT_DRIVER, `--port=${port}`, '--host=127.0.0.1'],
    { env: environment, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let output = '';
  const onOutput = (chunk) => {
    output = (output + chunk).slice(-4000);
  };
  driver.stdout.on('data', onOutput);
  driver.stderr.on('data', onOutput);
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 20000;
  for (;;) {
    const ready = await fetch(base + '/status').then((reply) => reply.json()).catch(() => null);
    if (ready?.value?.ready) {
      break;
    }
    if (Date.now() > deadline || driver.exitCode !== null) {
      driver.kill();
      throw new Error('WebKitWebDriver did not start: ' + output);
    }
    await sleep(100);
  }
  const reply = await fetch(base + '/session', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: JSON.stringify({ capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: MINIBROWSER,
        args: ['--automation'] },
    } } }),
  }).then((answer) => answer.json());
  if (!reply.value?.sessionId) {
    process.kill(-driver.pid);
    throw new Error('MiniBrowser did not start: ' + JSON.stringify(reply.value) + output);
  }
  const page = new WebDriverPage(`${base}/session/${reply.value.sessionId}`);
  return {
    name: 'WebKitGTK',
    pid: driver.pid,
    version: `MiniBrowser ${reply.value.capabilities?.browserVersion ?? ''}`.trim(),
    page,
    close: async () => {
      await page.command('DELETE', '').catch(() => {});
      await page.proxy?.stop();
      try {
        process.kill(-driver.pid);
      } catch {
        // Ended already.
      }
      await new Promise((done) => (driver.exitCode !== null ? done() : driver.on('exit', done)));
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// Launches an engine by name ('chromium', 'firefox', 'webkit'); resolves to { name, pid, version, page, close }.
export async function launchEngine(engine, options = {}) {
  if (engine === 'chromium') {
    return launchChromium();
  }
  if (engine === 'firefox') {
    return launchFirefox(options);
  }
  if (engine === 'webkit') {
    return launchWebKit();
  }
  throw new Error('no such engine: ' + engine);
}

// Opens the url at the tests' viewport; MiniBrowser's window is sized once the page is there.
export async function openSite(launched, url) {
  const { page } = launched;
  if (page instanceof WebDriverPage) {
    if (page.proxy?.target !== new URL(url).origin) {
      await page.proxy?.stop();
      page.proxy = await startRecordingProxy(url);
    }
    const { pathname, search, hash } = new URL(url);
    await page.goto(new URL(pathname + search + hash, page.proxy.url).href);
    await page.fitViewport(VIEWPORT);
    return;
  }
  await page.goto(url);
}

// What the page's browser offers the engine: shared memory (cross-origin isolation and SharedArrayBuffer),
// WebAssembly SIMD and WebGL. Asked on a canvas of its own, never the engine's.
export function probeCapabilities(page) {
  return page.evaluate(() => {
    const simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
      65, 0, 253, 15, 253, 98, 11]);
    const probe = document.createElement('canvas');
    return {
      isolated: self.crossOriginIsolated === true,
      sharedMemory: typeof SharedArrayBuffer !== 'undefined',
      simd: typeof WebAssembly === 'object' && WebAssembly.validate(simd),
      webgl: Boolean(probe.getContext('webgl2') || probe.getContext('webgl')),
    };
  });
}

// The engine's canvas, polled until it equals the expected frame outside the ignored rectangles, the time is up,
// or giveUp (asked about once a second) answers true; resolves to the last comparison (count -1 and the reason
// when there was no canvas to compare).
export async function waitForCanvas(page, expected, pointer, ignored, compare, timeoutMs, giveUp = null) {
  const deadline = Date.now() + timeoutMs;
  let asked = Date.now();
  let result;
  do {
    if (giveUp && Date.now() - asked >= 1000) {
      asked = Date.now();
      if (await giveUp()) {
        return result ?? { count: -1, first: 'given up before any comparison' };
      }
    }
    try {
      const box = await canvasRect(page);
      // A pointer that moved before the engine listened is known to it only after the next move.
      await page.move(box.x + pointer.x + 1, box.y + pointer.y);
      await page.move(box.x + pointer.x, box.y + pointer.y);
      result = box.width > 0 && box.height > 0 ? compare(await page.frame(), expected, ignored)
        : { count: -1, first: `the canvas is ${box.width} x ${box.height}` };
    } catch (error) {
      result = { count: -1, first: error.message };
    }
    if (result.count === 0) {
      return result;
    }
    await sleep(100);
  } while (Date.now() < deadline);
  return result;
}

// Reads the page's message box and progress line, for the reports of a case that did not start.
export function pageState(page) {
  return page.evaluate(() => {
    const text = (id) => {
      const element = document.getElementById(id);
      return element && !element.hidden ? element.textContent.trim() : '';
    };
    const canvas = document.getElementById('canvas');
    return { message: text('message'), loading: text('loading'), bar: text('data-source'),
      canvas: canvas ? [canvas.width, canvas.height] : null,
      running: Boolean(window.Module && Module.calledRun === true) };
  });
}

