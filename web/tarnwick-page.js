// The page around the engine: loading the engine with a progress bar, where its files live in the browser, which
// game data it starts on, the messages and the canvas size. The player's own archives are tarnwick-files.js's; the
// sound's start, the full-screen control and the touch manners have modules of their own. The engine itself runs
// unchanged in tarnwick.js.
'use strict';

const SAMPLE_GAME = '/sample';
const SETTINGS_FILE = HOME + '/.tarnwick/tarnwick.cfg';
// Emscripten's notice when the engine's main thread waits for a lock, which its loop does by design.
const RUNTIME_NOTICES = [/^Blocking on the main thread is very dangerous/];
// SDL's event that tells the engine that the canvas lost its pixels, upon which it draws the whole frame again.
const SDL_RENDER_TARGETS_RESET = 0x2000;
const SDL_EVENT_SIZE = 56;

const canvas = document.getElementById('canvas');
const stage = document.getElementById('stage');
const messageBox = document.getElementById('message');
const messageText = document.getElementById('message-text');
const dataSource = document.getElementById('data-source');
const soundHint = document.getElementById('sound-hint');
const loading = document.getElementById('loading');
const loadingText = document.getElementById('loading-text');
const loadingBar = document.getElementById('loading-bar');

function showMessage(text) {
  messageText.textContent = messageBox.hidden ? text : messageText.textContent + '\n' + text;
  messageBox.hidden = false;
}
document.getElementById('message-close').addEventListener('click', () => {
  messageBox.hidden = true;
  messageText.textContent = '';
  canvas.focus();
});

// The canvas keeps the menu's aspect and fills the room left by the text and the bar. SDL draws it at the device's
// pixel density from its size on the page; a size that changes other than with the window is told to SDL as a
// resize of the window.
let gameAspect = 4 / 3;
function fitCanvas() {
  if (document.fullscreenElement) {
    // The runtime sizes the canvas for the full screen and restores it afterwards.
    return;
  }
  const width = stage.clientWidth;
  const height = stage.clientHeight;
  if (width < 1 || height < 1) {
    return;
  }
  const scale = Math.min(width / gameAspect, height);
  const cssWidth = Math.max(1, Math.floor(scale * gameAspect)) + 'px';
  const cssHeight = Math.max(1, Math.floor(scale)) + 'px';
  if (canvas.style.width === cssWidth && canvas.style.height === cssHeight) {
    return;
  }
  canvas.style.width = cssWidth;
  canvas.style.height = cssHeight;
  if (isEngineRunning()) {
    window.dispatchEvent(new Event('resize'));
  }
}
window.addEventListener('resize', fitCanvas);
new ResizeObserver(fitCanvas).observe(stage);
fitCanvas();

function isEngineRunning() {
  return window.Module !== undefined && Module.calledRun === true;
}

// Asks the engine to draw its whole frame: the browser empties a canvas whose size is set, even to the same size,
// as SDL does at every resize and when the full screen ends.
function redrawWholeFrame() {
  if (!isEngineRunning()) {
    return;
  }
  const event = Module._malloc(SDL_EVENT_SIZE);
  const memory = new DataView(wasmMemory.buffer, event, SDL_EVENT_SIZE);
  for (let offset = 0; offset < SDL_EVENT_SIZE; offset += 4) {
    memory.setUint32(offset, 0, true);
  }
  memory.setUint32(0, SDL_RENDER_TARGETS_RESET, true);
  Module._SDL_PushEvent(event);
  Module._free(event);
  if (Module.wakeEngine) {
    Module.wakeEngine();
  }
}
// After the runtime's and SDL's own handlers of the same events have set the canvas up.
function redrawSoon() {
  setTimeout(() => {
    fitCanvas();
    redrawWholeFrame();
  }, 0);
}
window.addEventListener('resize', redrawSoon);
document.addEventListener('fullscreenchange', redrawSoon);

// The settings the page follows: the resolution's aspect and the scaling type.
function readSettings() {
  try {
    const text = FS.readFile(SETTINGS_FILE, { encoding: 'utf8' });
    const found = /^resolution\s*=\s*(\d+)x(\d+)/m.exec(text);
    if (found && Number(found[1]) > 0 && Number(found[2]) > 0) {
      gameAspect = Number(found[1]) / Number(found[2]);
      fitCanvas();
    }
    canvas.classList.toggle('nearest', /^screen scaling type\s*=\s*nearest\s*$/m.test(text));
  } catch (error) {
    // No settings yet: the first start writes them.
  }
}

// The sound starts at the player's first gesture (tarnwick-audio-unlock.js), which also hides the sound hint.
canvas.addEventListener('pointerdown', () => canvas.focus());

// Tab moves between the page's controls: SDL would take it from the page (the menu has no use for it).
for (const type of ['keydown', 'keyup']) {
  window.addEventListener(type, (event) => {
    if (event.key === 'Tab') {
      event.stopImmediatePropagation();
    }
  }, true);
}

// Copies of HOME go to IndexedDB one at a time; a request made meanwhile runs once the current one ends. A copy
// makes the storage equal to HOME, removing what HOME lacks: it is made only once the storage has been read into
// HOME, so that a storage that could not be read is never replaced by the little the page has without it (HOME is
// then no longer the storage's mount at all, see preRun). Resolves to whether a copy begun after the call reached
// the storage.
let syncRunning = null;
let syncAgain = false;
let storageRead = false;
function persist() {
  if (!storageRead) {
    return Promise.resolve(false);
  }
  if (syncRunning) {
    syncAgain = true;
    return syncRunning;
  }
  syncRunning = new Promise((resolve) => {
    FS.syncfs(false, (error) => {
      if (error) {
        console.warn('Saving to the browser storage failed: ' + error);
      } else {
        Module.savedCount += 1;
      }
      resolve(!error);
    });
  }).then((stored) => {
    syncRunning = null;
    if (syncAgain) {
      syncAgain = false;
      return persist();
    }
    return stored;
  });
  return syncRunning;
}

// The log grows line by line between saves: it is copied every half minute and when the page is hidden.
setInterval(() => {
  if (isEngineRunning()) {
    persist();
  }
}, 30000);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden' && isEngineRunning()) {
    persist();
  }
});

// Loading. site.json names every file with its size, which the progress bar counts against; the bytes counted are
// the files' own, whatever the compression on the way.
const progress = { received: new Map(), expected: new Map() };
function showProgress(name, received) {
  lastProgressAt = performance.now();
  progress.received.set(name, received);
  let done = 0;
  let total = 0;
  for (const [file, size] of progress.expected) {
    total += size;
    done += Math.min(progress.received.get(file) ?? 0, size);
  }
  // Once the start has failed, the line says so, whatever still arrives.
  if (total > 0 && startProblem === null) {
    loadingBar.value = done / total;
    loadingText.textContent = `Loading ${megabytes(done)} of ${megabytes(total)} MB...`;
  }
}
function megabytes(bytes) {
  return (bytes / 1e6).toFixed(1);
}

// Nothing that stops the start goes unsaid: whatever the page finds missing is said in one sentence with what the
// player can do, and a start that has not ended eight seconds after the last sign of progress is reported as such.
const STALL_SECONDS = 8;
let startProblem = null;
let lastProgressAt = performance.now();
function reportStartProblem(text) {
  if (startProblem === null) {
    startProblem = text;
    loadingText.textContent = 'The game cannot start.';
    showMessage(text);
  }
}
const stallWatch = setInterval(() => {
  if (isEngineRunning() || startProblem !== null) {
    clearInterval(stallWatch);
    return;
  }
  if (performance.now() - lastProgressAt >= STALL_SECONDS * 1000) {
    clearInterval(stallWatch);
    reportStartProblem(`The game has not started: loading stopped for ${STALL_SECONDS} seconds. Check the ` +
      'connection and reload the page.');
  }
}, 500);

// A response whose body is counted as it arrives.
function countedResponse(name, response) {
  if (!response.ok) {
    throw new Error(`${name}: ${response.status} ${response.statusText}`);
  }
  let received = 0;
  const counter = new TransformStream({
    transform(chunk, controller) {
      received += chunk.byteLength;
      showProgress(name, received);
      controller.enqueue(chunk);
    },
  });
  return new Response(response.body.pipeThrough(counter), { headers: response.headers });
}

async function fetchCounted(name) {
  return countedResponse(name, await fetch(name));
}

async function fetchSiteList() {
  try {
    const response = await fetch('site.json');
    return response.ok ? await response.json() : {};
  } catch {
    return {};
  }
}

function expect(files, name) {
  if (files[name]) {
    progress.expected.set(name, files[name].size);
  }
}

// The sample set goes into the engine's file system before its start, and only for a player without their own: the
// pieces that the first frame needs before, the rest while the menu shows (tarnwick-pieces.js).
let usesSampleSet = false;
let sampleDownload = null;
function downloadSampleSet(site) {
  if (!sampleDownload) {
    if (!TarnwickPieces.prepare(site.archives)) {
      sampleDownload = Promise.reject(new Error('the list of the sample set\'s pieces is missing or damaged'));
    } else {
      for (const [name, size] of TarnwickPieces.startBytes()) {
        progress.expected.set(name, size);
      }
      sampleDownload = TarnwickPieces.fetchStart(fetchCounted);
    }
  }
  return sampleDownload;
}
async function loadSampleSet(site) {
  await downloadSampleSet(site);
  TarnwickPieces.mount(SAMPLE_GAME + '/data');
}

function failLoading(error) {
  const text = String(error && error.message ? error.message : error);
  if (error instanceof RangeError || /memory/i.test(text)) {
    reportStartProblem('The browser could not give the game the memory it needs (' + text + '). Close other tabs ' +
      'or programs and reload the page.');
    return;
  }
  reportStartProblem('The engine could not be loaded: ' + text + '. Check the connection and reload the page.');
}

// An engine that stopped says why; running out of memory is named as such.
function reportAbort(what) {
  const text = String(what);
  if (/memory|OOM|bad_alloc/i.test(text)) {
    showMessage('The game ran out of memory and stopped (' + text + '). Close other tabs or programs and reload ' +
      'the page.');
  } else {
    showMessage('The engine stopped: ' + text);
  }
}

// An error thrown while the engine starts (its script, its runtime) would otherwise reach the console alone.
window.addEventListener('error', (event) => {
  if (!isEngineRunning()) {
    reportStartProblem('The engine could not start: ' + event.message + '. Reload the page; if this stays, use a ' +
      'current browser.');
  }
});

// What this browser offers of what the engine needs. The engine's threads need SharedArrayBuffer, which browsers
// give only to a page served with the two cross-origin isolation headers, and some not at all: without it the page
// loads the engine's build without threads.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
  65, 0, 253, 15, 253, 98, 11]);
function browserProblem() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return 'This browser cannot run WebAssembly, which the game is made of: turn WebAssembly on in the browser\'s ' +
      'settings (a security setting or an extension may have turned it off), or use a current browser.';
  }
  if (!WebAssembly.validate(SIMD_PROBE)) {
    return 'This browser\'s WebAssembly lacks the vector instructions (SIMD) that the game uses: update the ' +
      'browser, or use a current one.';
  }
  return null;
}
const THREADED = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
const ENGINE = THREADED ? 'tarnwick' : 'tarnwick-threadless';
const ENGINE_FILES = THREADED ? ['tarnwick.js', 'tarnwick.worker.js', 'tarnwick.wasm'] :
  ['tarnwick-threadless.js', 'tarnwick-threadless.wasm'];
const SOUNDLESS = typeof (window.AudioContext || window.webkitAudioContext) !== 'function';

var Module = {
  canvas: canvas,
  arguments: [],
  print: (text) => console.log(text),
  // The engine writes to standard error only what the player must know (game data that cannot be used, say);
  // the runtime's own notices for developers stay on the console.
  printErr: (text) => {
    console.warn(text);
    if (!RUNTIME_NOTICES.some((notice) => notice.test(text))) {
      showMessage(text);
    }
  },
  // The engine saves its settings and hotkeys through one function, which tells the page here.
  onUserFileSaved: () => persist(),
  // How often the player's files reached the browser storage.
  savedCount: 0,
  preRun: [
    () => {
      makeFolders(HOME);
      addRunDependency('user-files');
      const whenRead = (error) => {
        storageRead = !error;
        if (error) {
          // HOME becomes a plain folder in memory: the runtime copies a mount to the storage at every fsync, as the
          // engine's saves make, which would replace what the storage holds.
          if (FS.analyzePath(HOME).object?.mount?.mountpoint === HOME) {
            FS.unmount(HOME);
          }
          console.warn('The browser storage could not be read: ' + error);
          showMessage('The files stored in this browser (your game files and settings) could not be read: the game ' +
            'plays on without them, and this visit stores nothing, so they stay as they are. Reload the page to ' +
            'try again; if this stays, the browser may keep no site data (private browsing or a privacy setting).');
        }
        (storageRead ? chooseUserGame() : Promise.resolve(null)).then((ownGame) => startOn(ownGame));
      };
      const startOn = (ownGame) => {
        ENV.HOME = HOME;
        ENV.TARNWICK_DATA = ownGame ?? SAMPLE_GAME;
        dataSource.textContent = ownGame ? 'Playing your own game files.' : 'Playing the sample data set.';
        forgetFilesButton.hidden = !ownGame;
        readSettings();
        if (ownGame) {
          // Said before the engine starts, so that the canvas takes its room once.
          sayOnceIfFilesMayGo().finally(() => removeRunDependency('user-files'));
          return;
        }
        usesSampleSet = true;
        loadSampleSet(Module.site).then(() => {
          removeRunDependency('user-files');
          TarnwickPieces.fetchRest().catch((error) => {
            console.warn('A piece of the sample set did not arrive; the game fetches it again when it reads it: ' +
              error);
          });
        }, failLoading);
      };
      // Without IndexedDB (turned off by a setting) the runtime's storage would stop the engine at its first use.
      if (typeof indexedDB !== 'object' || indexedDB === null) {
        whenRead(new Error('this browser offers no IndexedDB'));
        return;
      }
      keepArchivesOutOfHome();
      FS.mount(IDBFS, {}, HOME);
      FS.syncfs(true, whenRead);
    },
  ],
  onRuntimeInitialized: () => {
    loading.hidden = true;
    keepSiteForOffline();
    watchDrawing();
    if (SOUNDLESS) {
      soundHint.hidden = true;
      showMessage('This browser offers no Web Audio: the game plays without sound.');
    }
    // The engine listens to the full-screen control from now on.
    document.getElementById('fullscreen').disabled = false;
    // The keys reach the game at once, as in a window of its own.
    if (document.activeElement === document.body) {
      canvas.focus({ preventScroll: true });
    }
  },
  onAbort: reportAbort,
};

// SDL draws with WebGL, or on a 2-D canvas where WebGL is missing; a canvas that the engine left without a size
// after its start could not be drawn on at all.
const DRAW_SECONDS = 5;
function watchDrawing() {
  setTimeout(() => {
    if (canvas.width === 0 || canvas.height === 0) {
      showMessage('The game cannot be drawn in this browser: WebGL is off and the canvas cannot be drawn on. Turn ' +
        'WebGL (hardware acceleration) on in the browser\'s settings and reload the page.');
    }
  }, DRAW_SECONDS * 1000);
}

// The engine script is fetched once: the page runs it, and its worker threads start from the same copy instead of
// fetching it again each. tarnwick.wasm is compiled while it arrives.
async function startEngine() {
  const problem = browserProblem();
  if (problem) {
    reportStartProblem(problem);
    return;
  }
  const [site, ownArchives] = await Promise.all([fetchSiteList(), storedArchivesPresent()]);
  const files = site.files ?? {};
  Module.site = site;
  Module.siteFiles = files;
  for (const name of ENGINE_FILES) {
    expect(files, name);
  }
  const wasm = fetchCounted(ENGINE + '.wasm');
  if (!ownArchives) {
    downloadSampleSet(site).catch(() => {
      // Reported when the engine's start needs it.
    });
  }
  const [script, worker] = await Promise.all(ENGINE_FILES.filter((name) => name.endsWith('.js')).map(
    async (name) => (await fetchCounted(name)).blob()));
  if (worker) {
    const workerUrl = URL.createObjectURL(worker);
    Module.mainScriptUrlOrBlob = script;
    Module.locateFile = (path) => (path.endsWith('.worker.js') ? workerUrl : new URL(path, location.href).href);
  } else {
    Module.locateFile = (path) => new URL(path, location.href).href;
  }
  Module.instantiateWasm = (imports, receive) => {
    TarnwickPieces.watchImports(imports);
    wasm.then((response) => WebAssembly.instantiateStreaming(response, imports))
      .then((result) => receive(result.instance, result.module), (error) => {
        failLoading(error);
      });
    return {};
  };
  const element = document.createElement('script');
  element.src = URL.createObjectURL(script);
  element.onerror = () => failLoading(new Error(ENGINE + '.js did not run'));
  document.body.appendChild(element);
}
startEngine().catch(failLoading);

// The service worker keeps the site for the next visit, also without a network. It is registered once the engine
// has loaded, so that it takes the files from the browser's cache instead of loading them a second time.
function keepSiteForOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) {
    return;
  }
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(async () => {
    // The sample set's pieces once all have arrived.
    await keepUsedFiles(ENGINE_FILES);
    if (usesSampleSet) {
      await TarnwickPieces.fetchRest();
      await keepUsedFiles(TarnwickPieces.files());
    }
    Module.siteKept = true;
  }).catch((error) => {
    console.warn('The site cannot be kept for offline use: ' + error);
  });
}

// The engine's build that this visit runs and the sample set, when it is used, were loaded before the service
// worker ran: asked for once more through the worker, which keeps them. The browser's cache has them, so the server
// only confirms that they did not change. The other build is never loaded.
async function keepUsedFiles(names) {
  const workers = navigator.serviceWorker;
  await workers.ready;
  if (!workers.controller) {
    await new Promise((resolve) => workers.addEventListener('controllerchange', resolve, { once: true }));
  }
  for (const name of names) {
    await (await fetch(name, { cache: 'no-cache' })).arrayBuffer();
  }
}
