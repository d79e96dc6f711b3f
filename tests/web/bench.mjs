// Figures of the site in headless Chromium (a benchmark, not a test: it prints figures and checks nothing):
//   first menu frame on a fresh profile and after a reload, bytes moved by a reload, whether a reload without the
//   server starts the engine, the CPU time of the whole browser while the menu is idle (sound not yet allowed,
//   then with the menu's music playing), and while the mouse moves over the canvas against the same motion over
//   about:blank, and a page that plays a quiet tone through Web Audio (the least any sound costs in the browser,
//   with the share of Chromium's own audio output threads); with --native PROGRAM also the native program's idle
//   under Xvfb, with SDL's dummy audio driver.
// Usage: node bench.mjs [--site DIR] [--native build/tarnwick] [--seconds 10] [--runs 3] [--threads]
//                       [--engines chromium,firefox,firefox-nowebgl,webkit] [--mobile] [--own]
// --threads also prints the busiest threads of each idle measurement. The browser mode also prints a player's own
// archives of a real game's size (110 MB): the page's peak memory while it stores them and while a reload starts on
// them, and the reload's time to the engine running; --own prints these alone.
// Both modes also print, for each server (serve.mjs; serve.mjs --plain, without the isolation headers; Python's
// http.server, which neither compresses nor honours ranges), a new player's
// visit on an emulated mobile network (Chromium's "Fast 4G": 1,012,500 bytes/s down, 165 ms latency) with a fresh
// profile: the first menu frame, the bytes received before it, and when the menu's music is first heard (sound
// allowed without a gesture); --mobile prints these alone.
// --engines prints instead, for each named engine (tests/web/engines.mjs) and each server (serve.mjs with the
// isolation headers, and --plain without): whether the engine starts on a fresh profile, the time from the
// navigation to the first menu frame seen on the canvas (median of the runs; the canvas is polled, so the figure
// includes up to one poll), and the CPU use of the browser's whole process tree at the idle menu.
// The site's own serve.mjs serves DIR (default build-web); the frames are those of scripts/web.sh.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { launchEngine, openSite, pageState, waitForCanvas } from './engines.mjs';
import {
  FRAMES_DIR, SAMPLE_DATA_DIR, canvasFrame, compareFrames, cursorArea, launchBrowser, makeLargeArchives, menuLayout,
  moveTo, openPage,
  readPpm, sleep, startCountingProxy, startPythonServer, startServer, waitForRuntime,
} from './support.mjs';

const { values: options } = parseArgs({ options: {
  site: { type: 'string' },
  native: { type: 'string' },
  seconds: { type: 'string', default: '10' },
  runs: { type: 'string', default: '3' },
  threads: { type: 'boolean', default: false },
  engines: { type: 'string' },
  mobile: { type: 'boolean', default: false },
  own: { type: 'boolean', default: false },
} });
const siteDir = resolve(options.site ?? process.env.TARNWICK_WEB_SITE ?? 'build-web');
const seconds = Number(options.seconds);
const runs = Number(options.runs);
const layout = menuLayout();
const normalFrame = readPpm(join(FRAMES_DIR, 'menu-normal.ppm'));
const AWAY = { x: layout.away[0], y: layout.away[1] };
const TICKS_PER_SECOND = 100;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// CPU seconds used so far by the process and all its descendants, also those that ended meanwhile (a page closed
// during a measurement): their time is in the times of the children that the process which reaped them waited for.
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) {
      continue;
    }
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]));
    } catch {
      // The process ended meanwhile.
    }
  }
  let total = 0;
  for (const [pid, used] of ticks) {
    for (let ancestor = pid; ancestor > 1; ancestor = parents.get(ancestor) ?? 0) {
      if (ancestor === rootPid) {
        total += used;
        break;
      }
    }
  }
  return total / TICKS_PER_SECOND;
}

// Ticks used so far by each thread of the tree, keyed by the process's kind (Chromium's --type) and the thread's
// name.
function treeThreadTicks(rootPid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (/^\d+$/.test(name)) {
      try {
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      } catch {
        // The process ended meanwhile.
      }
    }
  }
  const ticks = new Map();
  for (const pid of parents.keys()) {
    let ancestor = pid;
    while (ancestor > 1 && ancestor !== rootPid) {
      ancestor = parents.get(ancestor) ?? 0;
    }
    if (ancestor !== rootPid) {
      continue;
    }
    try {
      const kind = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1] ?? 'browser';
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const thread = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const key = `${kind}:${pid}/${thread}`;
        ticks.set(key, (ticks.get(key) ?? 0) + Number(fields[11]) + Number(fields[12]));
      }
    } catch {
      // The process ended meanwhile.
    }
  }
  return ticks;
}

// With --threads: the threads that used the most of the tree's time between two readings, as percent of a core.
function printBusiestThreads(label, before, after, wallSeconds) {
  const used = [...after].map(([key, value]) => [key, value - (before.get(key) ?? 0)]).filter(([, value]) => value > 0)
    .sort((a, b) => b[1] - a[1]).slice(0, 12);
  console.log(`${label}: ${used.map(([key, value]) =>
    `${key} ${(100 * value / TICKS_PER_SECOND / wallSeconds).toFixed(2)}`).join(', ')}`);
}

// Percent of one core used by each thread of the tree during the last cpuPercent, keyed as treeThreadTicks keys.
let lastThreadPercents = new Map();

// Percent of one core used by the tree while the action runs for the given seconds.
async function cpuPercent(rootPid, durationSeconds, action = () => sleep(durationSeconds * 1000), label = '') {
  const threadsBefore = treeThreadTicks(rootPid);
  const before = treeCpuSeconds(rootPid);
  const started = process.hrtime.bigint();
  await action();
  const wall = Number(process.hrtime.bigint() - started) / 1e9;
  const percent = (100 * (treeCpuSeconds(rootPid) - before)) / wall;
  const threadsAfter = treeThreadTicks(rootPid);
  lastThreadPercents = new Map([...threadsAfter].map(([key, value]) =>
    [key, (100 * (value - (threadsBefore.get(key) ?? 0))) / TICKS_PER_SECOND / wall]));
  if (options.threads) {
    printBusiestThreads(label, threadsBefore, threadsAfter, wall);
  }
  return percent;
}

// Of the last cpuPercent, the share of Chromium's own audio output: the audio service's worker and the renderer's
// output device thread, which run while any page plays sound through Web Audio, whatever feeds it.
function lastAudioOutputPercent() {
  return [...lastThreadPercents].filter(([key]) => /\/(AudioWorkerThre|AudioOutputDevi)/.test(key))
    .reduce((sum, [, value]) => sum + value, 0);
}

// The least any page playing sound costs: a quiet tone from an oscillator, with no script feeding it.
async function benchToneFloor(context, pid) {
  const page = await context.newPage();
  await page.goto('about:blank');
  await page.evaluate(() => {
    const audio = new AudioContext();
    const gain = audio.createGain();
    gain.gain.value = 0.01;
    const tone = audio.createOscillator();
    tone.connect(gain).connect(audio.destination);
    tone.start();
    window.__tone = audio;
  });
  await sleep(2000);
  const percent = await cpuPercent(pid, seconds, undefined, 'a quiet tone over about:blank');
  const audioOutput = lastAudioOutputPercent();
  await page.close();
  return { percent, audioOutput };
}

// Until the page's service worker is active; at most 5 s (a site without one has none to wait for).
async function swReady(page) {
  await page.evaluate(() => Promise.race([navigator.serviceWorker ? navigator.serviceWorker.ready : null,
    new Promise((done) => setTimeout(done, 5000))]));
}

async function waitForMenu(page, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  await page.mouse.move(1, 1);
  while (Date.now() < deadline) {
    try {
      await moveTo(page, AWAY);
      if (compareFrames(await canvasFrame(page), normalFrame, [cursorArea(AWAY)]).count === 0) {
        return true;
      }
    } catch {
      // The canvas is not there yet.
    }
  }
  return false;
}

// The time of the first menu frame, in ms after the page's navigation began: the engine's first present is its
// whole menu, and the menu is checked on the canvas before the time of that present is taken.
async function firstMenuFrameMs(page) {
  return (await waitForMenu(page)) ? page.evaluate(() => window.__firstDrawAt ?? NaN) : NaN;
}

async function evaluateWithoutGesture(session, expression) {
  const reply = await session.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false });
  return reply.result.value;
}

async function waitWithoutGesture(session, expression, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await evaluateWithoutGesture(session, `!!(window.Module && (${expression}))`).catch(() => false)) {
      return true;
    }
    await sleep(50);
  }
  return false;
}

// Mouse motion in small circles away from the buttons, at about 60 moves a second.
async function moveInCircles(page, durationSeconds, box) {
  const end = Date.now() + durationSeconds * 1000;
  for (let step = 0; Date.now() < end; ++step) {
    const angle = step / 10;
    await page.mouse.move(box.x + 120 + 60 * Math.cos(angle), box.y + 120 + 60 * Math.sin(angle));
    await sleep(16);
  }
}

async function benchBrowser() {
  const server = await startServer(siteDir);
  let proxy = await startCountingProxy(server.url);
  const chromium = await launchBrowser();
  const pid = chromium.browser.process().pid;
  const figures = {};
  try {
    const fresh = [];
    const reloads = [];
    let reloadBytes = [];
    for (let run = 0; run < runs; ++run) {
      const context = await chromium.browser.createBrowserContext();
      const page = await openPage(context, 'about:blank', []);
      await page.goto(proxy.url);
      fresh.push(await firstMenuFrameMs(page));
      await swReady(page);
      await sleep(500);
      proxy.reset();
      await page.reload();
      reloads.push(await firstMenuFrameMs(page));
      reloadBytes.push(proxy.log.bytes);
      await context.close();
    }
    figures['first menu frame, fresh profile (ms, median)'] = median(fresh);
    figures['first menu frame, reload (ms, median)'] = median(reloads);
    figures['bytes moved by a reload (median)'] = median(reloadBytes);

    const context = await chromium.browser.createBrowserContext();
    const page = await openPage(context, proxy.url, []);
    await waitForRuntime(page);
    await waitForMenu(page);
    // A player's later visit: the site is kept (where the site keeps itself), and the start's own work (storage,
    // the service worker) is over before the measurement.
    await swReady(page);
    await sleep(3000);
    // Until the click below the page is only watched through evaluations without a user gesture: Puppeteer's own
    // evaluations count as one, and the browser would let the sound start.
    await page.reload();
    const session = await page.createCDPSession();
    if (!await waitWithoutGesture(session, 'Module.engineIdle && Module.engineIdle.waits > 2')) {
      throw new Error('the engine did not reach its idle menu');
    }
    await sleep(8000);
    figures['idle menu, sound not allowed (% of one core)'] = await cpuPercent(pid, seconds, undefined,
      'idle, sound not allowed');
    figures['audio state during that'] = await evaluateWithoutGesture(session,
      'window.__soundMeter.contexts.map((audio) => audio.state).join() || "no audio context"');
    await session.detach();

    // A click away from the buttons lets the sound start: the menu's music plays.
    await moveTo(page, AWAY);
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForFunction(() => window.__soundMeter.loudBlocks > 10, { timeout: 20000 }).catch(() => {});
    const loudBefore = await page.evaluate(() => window.__soundMeter.loudBlocks);
    await sleep(2000);
    figures['idle menu, music playing (% of one core)'] = await cpuPercent(pid, seconds, undefined,
      'idle, music playing');
    figures["  of which Chromium's audio output threads"] = lastAudioOutputPercent();
    figures['music heard during that (audio blocks with sound)'] =
      (await page.evaluate(() => window.__soundMeter.loudBlocks)) - loudBefore;

    const box = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().toJSON());
    const drawsBefore = await page.evaluate(() => window.__draws);
    figures['mouse motion over the menu (% of one core)'] = await cpuPercent(pid, seconds,
      () => moveInCircles(page, seconds, box));
    figures['draws during that motion'] = (await page.evaluate(() => window.__draws)) - drawsBefore;
    const blank = await context.newPage();
    await blank.setViewport({ width: 800, height: 800 });
    await page.close();
    await sleep(1000);
    figures['the same motion over about:blank (% of one core)'] = await cpuPercent(pid, seconds,
      () => moveInCircles(blank, seconds, box));
    figures['about:blank idle (% of one core)'] = await cpuPercent(pid, seconds, undefined, 'about:blank idle');
    const tone = await benchToneFloor(context, pid);
    figures['a quiet tone over about:blank (% of one core)'] = tone.percent;
    figures["  of which Chromium's audio output threads (tone)"] = tone.audioOutput;
    await context.close();

    // Offline: a player who visited once reloads with no server running.
    const offlineContext = await chromium.browser.createBrowserContext();
    const offlinePage = await openPage(offlineContext, proxy.url, []);
    await waitForRuntime(offlinePage);
    await swReady(offlinePage);
    await sleep(500);
    await proxy.stop();
    await server.stop();
    proxy = null;
    await offlinePage.reload().catch(() => {});
    figures['a reload without the server starts the engine'] = await offlinePage.waitForFunction(
      () => window.Module && Module.calledRun === true, { timeout: 30000 }).then(() => true, () => false);
    await offlineContext.close();
  } finally {
    await chromium.close();
    await proxy?.stop();
    await server.stop();
  }
  return figures;
}

// Chromium's "Fast 4G" (its network panel's preset): download 9 Mbit/s, upload 1.5 Mbit/s, latency 150 ms, each
// with its 10 % margin.
const FAST_4G = { offline: false, downloadThroughput: 1012500, uploadThroughput: 168750, latency: 165 };

// When the page first hears its music (ms after the navigation began), polled every 10 ms.
function installMusicClock() {
  window.__musicAt = null;
  const poll = setInterval(() => {
    if (window.__soundMeter && window.__soundMeter.loudBlocks > 0) {
      window.__musicAt = performance.now();
      clearInterval(poll);
    }
  }, 10);
}


// A new player's first visit on an emulated mobile network, from each server: median of the runs.
async function benchMobileNetwork() {
  const figures = {};
  const servers = [['serve.mjs', () => startServer(siteDir)], ['serve.mjs --plain', () => startServer(siteDir, { plain: true })],
    ['python3 -m http.server', () => startPythonServer(siteDir)]];
  for (const [label, start] of servers) {
    const server = await start();
    // Sound is allowed without a gesture: the music plays once its entry has been read.
    const chromium = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
    const frames = [];
    const bytes = [];
    const music = [];
    let reads = '';
    try {
      for (let run = 0; run < runs; ++run) {
        const context = await chromium.browser.createBrowserContext();
        const page = await openPage(context, 'about:blank', []);
        await page.evaluateOnNewDocument(installMusicClock);
        const session = await page.createCDPSession();
        await session.send('Network.enable');
        await session.send('Network.emulateNetworkConditions', FAST_4G);
        await page.goto(server.url);
        const first = await firstMenuFrameMs(page);
        frames.push(first);
        // Every response that had ended by the first frame, with its headers, as it travelled.
        bytes.push(await page.evaluate((at) => [...performance.getEntriesByType('navigation'),
          ...performance.getEntriesByType('resource')].filter((entry) => entry.responseEnd <= at)
          .reduce((sum, entry) => sum + entry.transferSize, 0), first));
        await page.waitForFunction(() => window.__musicAt !== null, { timeout: 30000 }).catch(() => {});
        music.push(await page.evaluate(() => window.__musicAt ?? NaN));
        reads = await page.evaluate(() => (typeof TarnwickPieces === 'object' ?
          `${TarnwickPieces.log.waits.length} waited, ${TarnwickPieces.log.fetchedInPlace.length} fetched their ` +
          'piece at once' : 'a site without pieces'));
        await context.close();
      }
    } finally {
      await chromium.close();
      await server.stop();
    }
    figures[`Fast 4G, ${label}: first menu frame, fresh profile (ms, median)`] = median(frames);
    figures[`Fast 4G, ${label}: bytes received before it (median)`] = median(bytes);
    figures[`Fast 4G, ${label}: music first heard (ms after the navigation, median)`] = median(music);
    figures[`Fast 4G, ${label}: music after the first frame (ms, median)`] =
      median(music.map((at, index) => at - frames[index]));
    figures[`Fast 4G, ${label}: reads of pieces not there yet (last run)`] = reads;
  }
  return figures;
}

// The native program idle at its menu under a private X server, with SDL's dummy audio driver mixing its music.
async function benchNative(program) {
  const home = mkdtempSync(join(tmpdir(), 'tarnwick-bench-home-'));
  const display = ':' + (90 + Math.floor(Math.random() * 100));
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: 'ignore' });
  await sleep(1000);
  const figures = {};
  const environment = { ...process.env, DISPLAY: display, HOME: home, TARNWICK_DATA: resolve(SAMPLE_DATA_DIR, '..') };
  for (const [name, audio] of [['native idle menu, no audio device', 'none'],
    ['native idle menu, music mixed by the dummy driver', 'dummy']]) {
    const child = spawn(program, [], { env: { ...environment, SDL_AUDIODRIVER: audio }, stdio: 'ignore' });
    await sleep(3000);
    figures[name + ' (% of one core)'] = await cpuPercent(child.pid, seconds, undefined, name);
    child.kill();
    await new Promise((done) => child.on('exit', done));
  }
  xvfb.kill();
  rmSync(home, { recursive: true, force: true });
  return figures;
}

// Each engine on each server: starts or not, first menu frame, idle cost. The idle menu is watched after the
// first frame and three quiet seconds, before any click: the sound is not allowed yet (the page's audio state is
// printed with the figure).
async function benchEngines(names) {
  const figures = {};
  const servers = { 'served with the isolation headers': await startServer(siteDir),
    'a plain server': await startServer(siteDir, { plain: true }) };
  try {
    for (const name of names) {
      const [engine, variant] = name.split('-');
      const engineOptions = variant === 'nowebgl' ? { webgl: false } : {};
      for (const [serverName, server] of Object.entries(servers)) {
        const times = [];
        let idle = NaN;
        let audio = '';
        let label = name;
        for (let run = 0; run < runs; ++run) {
          const launched = await launchEngine(engine, engineOptions);
          label = `${launched.name} (${launched.version}), ${serverName}`;
          try {
            const started = Date.now();
            await openSite(launched, server.url);
            // A page with an error, or a running engine whose canvas stays empty, for three seconds: no start.
            let stuckSince = null;
            const stuck = async () => {
              const state = await pageState(launched.page);
              const bad = (await launched.page.errors()).length > 0 || (state.running && state.canvas?.[0] === 0);
              stuckSince = bad ? stuckSince ?? Date.now() : null;
              return stuckSince !== null && Date.now() - stuckSince >= 3000;
            };
            const first = await waitForCanvas(launched.page, normalFrame, AWAY, [cursorArea(AWAY)], compareFrames,
              30000, stuck);
            if (first.count !== 0) {
              break;
            }
            times.push(Date.now() - started);
            if (run === runs - 1) {
              await sleep(3000);
              idle = await cpuPercent(launched.pid, seconds, undefined, label + ', idle menu');
              audio = await launched.page.evaluate(() => window.Module?.SDL2?.audioContext?.state ?? 'none');
            }
          } finally {
            await launched.close();
          }
        }
        figures[`${label}: starts`] = times.length === runs ? 'yes' : times.length === 0 ? 'no' : `${times.length} of ${runs} runs`;
        if (times.length > 0) {
          figures[`${label}: first menu frame, fresh profile (ms, median)`] = median(times);
        }
        if (!Number.isNaN(idle)) {
          figures[`${label}: idle menu (% of one core, audio ${audio})`] = idle;
        }
      }
    }
  } finally {
    for (const server of Object.values(servers)) {
      await server.stop();
    }
  }
  return figures;
}

// A player's own archives of a real game's size (valdmoor.q7r of 2,500 entries and 50 MB, music.q7r of 40 and 60 MB,
// made by the data kit), on a desktop without throttling: the page's peak memory (its JavaScript heap and the
// engine's WebAssembly memory, sampled every 20 ms through DevTools) while it stores them and while a reload starts
// on them, and the time from the reload to the engine running. Median of the runs.
async function benchOwnArchives() {
  const dir = mkdtempSync(join(tmpdir(), 'tarnwick-bench-own-'));
  const archives = makeLargeArchives(dir, { main: { bytes: 50e6, entries: 2500 }, music: { bytes: 60e6, entries: 40 } });
  const total = statSync(archives['valdmoor.q7r']).size + statSync(archives['music.q7r']).size;
  const server = await startServer(siteDir);
  const chromium = await launchBrowser();
  const stores = [];
  const starts = [];
  const startPeaks = [];
  try {
    for (let run = 0; run < runs; ++run) {
      const context = await chromium.browser.createBrowserContext();
      const page = await openPage(context, server.url, []);
      await waitForRuntime(page);
      const session = await page.createCDPSession();
      await session.send('Performance.enable');
      let peak = 0;
      let sampling = true;
      const sampler = (async () => {
        while (sampling) {
          try {
            // The heap's objects and the memory behind its array buffers, where the files' bytes lie (the heap's
            // own size leaves them out), and the engine's memory, a shared buffer outside both.
            const { usedSize, backingStorageSize } = await session.send('Runtime.getHeapUsage');
            const { result } = await session.send('Runtime.evaluate', { expression:
              'typeof wasmMemory === "object" ? wasmMemory.buffer.byteLength : 0', returnByValue: true });
            peak = Math.max(peak, usedSize + (backingStorageSize ?? 0) + (result.value ?? 0));
          } catch {
            // Between two documents.
          }
          await sleep(20);
        }
      })();
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
      await Promise.all([page.waitForNavigation({ timeout: 120000 }), chooser.accept(Object.values(archives))]);
      await waitForRuntime(page);
      stores.push(peak);
      peak = 0;
      const started = performance.now();
      await page.reload();
      await waitForRuntime(page);
      starts.push(performance.now() - started);
      await waitForMenu(page);
      await sleep(1000);
      startPeaks.push(peak);
      sampling = false;
      await sampler;
      await context.close();
    }
  } finally {
    await chromium.close();
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
  const mb = (bytes) => bytes / 1e6;
  return {
    'own archives: size (MB)': mb(total),
    'own archives: peak while storing (MB, JS heap with its array buffers + wasm memory, median)': mb(median(stores)),
    'own archives: reload to the engine running (ms, median)': median(starts),
    'own archives: peak while the reload starts (MB, JS heap with its array buffers + wasm memory, median)': mb(median(startPeaks)),
    'own archives: peak while the reload starts / size': median(startPeaks) / total,
  };
}

const figures = options.own ? await benchOwnArchives() : options.mobile ? {} :
  options.engines ? await benchEngines(options.engines.split(',')) : await benchBrowser();
if (!options.own) {
  Object.assign(figures, await benchMobileNetwork());
}
if (!options.own && !options.mobile && !options.engines) {
  Object.assign(figures, await benchOwnArchives());
}
if (options.native) {
  Object.assign(figures, await benchNative(resolve(options.native)));
}
console.log(`site: ${siteDir}`);
for (const [name, value] of Object.entries(figures)) {
  console.log(`${name}: ${typeof value === 'number' ? Math.round(value * 10) / 10 : value}`);
}
