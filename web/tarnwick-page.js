// The page around the engine: where its files live in the browser, which game data it starts on, the player's own
// archives, the sound hint and the canvas size. The engine itself runs unchanged in tarnwick.js.
'use strict';

// HOME is kept in the browser's IndexedDB: the settings, the hotkeys, the log and the player's own archives.
const HOME = '/home/web_user';
const USER_GAME = HOME + '/game';
const USER_DATA = USER_GAME + '/data';
const SAMPLE_GAME = '/sample';
const ARCHIVE_NAMES = ['valdmoor.q7r', 'music.q7r'];
const SETTINGS_FILE = HOME + '/.tarnwick/tarnwick.cfg';
// Emscripten's notice when the engine's main thread waits for a lock, which its loop does by design.
const RUNTIME_NOTICES = [/^Blocking on the main thread is very dangerous/];

const canvas = document.getElementById('canvas');
const stage = document.getElementById('stage');
const messageBox = document.getElementById('message');
const dataSource = document.getElementById('data-source');
const fileInput = document.getElementById('game-files');
const forgetButton = document.getElementById('forget-files');
const soundHint = document.getElementById('sound-hint');

function showMessage(text) {
  messageBox.textContent = messageBox.hidden ? text : messageBox.textContent + '\n' + text;
  messageBox.hidden = false;
}

// The canvas keeps the menu's aspect and fills the room left by the bar; SDL follows its size on the page.
let gameAspect = 4 / 3;
function fitCanvas() {
  const width = stage.clientWidth;
  const height = stage.clientHeight;
  if (width < 1 || height < 1) {
    return;
  }
  const scale = Math.min(width / gameAspect, height);
  canvas.style.width = Math.floor(scale * gameAspect) + 'px';
  canvas.style.height = Math.floor(scale) + 'px';
}
window.addEventListener('resize', fitCanvas);
fitCanvas();

function readAspectFromSettings() {
  try {
    const text = FS.readFile(SETTINGS_FILE, { encoding: 'utf8' });
    const found = /^resolution\s*=\s*(\d+)x(\d+)/m.exec(text);
    if (found && Number(found[1]) > 0 && Number(found[2]) > 0) {
      gameAspect = Number(found[1]) / Number(found[2]);
      fitCanvas();
    }
  } catch (error) {
    // No settings yet: the first start writes them.
  }
}

// Browsers keep sound off until the player's first gesture on the page; SDL resumes its audio context then.
function hideSoundHint() {
  soundHint.hidden = true;
  window.removeEventListener('pointerdown', hideSoundHint, true);
  window.removeEventListener('keydown', hideSoundHint, true);
}
window.addEventListener('pointerdown', hideSoundHint, true);
window.addEventListener('keydown', hideSoundHint, true);
canvas.addEventListener('pointerdown', () => canvas.focus());

// Copies of HOME go to IndexedDB one at a time; a request made meanwhile runs once the current one ends.
let syncRunning = null;
let syncAgain = false;
function persist() {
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
      resolve();
    });
  }).then(() => {
    syncRunning = null;
    if (syncAgain) {
      syncAgain = false;
      return persist();
    }
  });
  return syncRunning;
}

function fileExists(path) {
  return FS.analyzePath(path).exists;
}

function hasUserArchives() {
  return ARCHIVE_NAMES.every((name) => fileExists(USER_DATA + '/' + name));
}

function removeUserArchives() {
  if (!fileExists(USER_DATA)) {
    return;
  }
  for (const name of FS.readdir(USER_DATA)) {
    if (name !== '.' && name !== '..') {
      FS.unlink(USER_DATA + '/' + name);
    }
  }
}

function mkdirs(path) {
  let current = '';
  for (const part of path.split('/').filter(Boolean)) {
    current += '/' + part;
    if (!fileExists(current)) {
      FS.mkdir(current);
    }
  }
}

// The player's two archives are kept in the browser and the page starts again on them.
fileInput.addEventListener('change', async () => {
  const chosen = Array.from(fileInput.files);
  fileInput.value = '';
  const byName = new Map(chosen.map((file) => [file.name.toLowerCase(), file]));
  const missing = ARCHIVE_NAMES.filter((name) => !byName.has(name));
  if (missing.length > 0) {
    showMessage('Choose both game archives, ' + ARCHIVE_NAMES.join(' and ') + ' (missing: ' + missing.join(', ') + ').');
    return;
  }
  dataSource.textContent = 'Storing your game files...';
  removeUserArchives();
  mkdirs(USER_DATA);
  for (const name of ARCHIVE_NAMES) {
    FS.writeFile(USER_DATA + '/' + name, new Uint8Array(await byName.get(name).arrayBuffer()));
  }
  await persist();
  location.reload();
});

forgetButton.addEventListener('click', async () => {
  removeUserArchives();
  await persist();
  location.reload();
});

// The log grows line by line between saves: it is copied every half minute and when the page is hidden.
setInterval(() => {
  if (window.Module && Module.calledRun) {
    persist();
  }
}, 30000);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') {
    persist();
  }
});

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
      mkdirs(HOME);
      FS.mount(IDBFS, {}, HOME);
      addRunDependency('user-files');
      FS.syncfs(true, (error) => {
        if (error) {
          console.warn('The browser storage could not be read: ' + error);
        }
        const ownFiles = hasUserArchives();
        ENV.HOME = HOME;
        ENV.TARNWICK_DATA = ownFiles ? USER_GAME : SAMPLE_GAME;
        dataSource.textContent = ownFiles ? 'Playing your own game files.' : 'Playing the sample data set.';
        forgetButton.hidden = !ownFiles;
        readAspectFromSettings();
        removeRunDependency('user-files');
      });
    },
  ],
  onAbort: (what) => showMessage('The engine stopped: ' + what),
};
