// The player's own game files: choosing them (the two archives one at a time or together, or a .zip holding them),
// checking a .zip before anything of it is used, keeping them in the browser storage without losing the set stored
// before, and saying when the browser may drop them. Loaded before tarnwick-page.js, whose persist() and
// showMessage() it uses.
'use strict';

// HOME is kept in the browser's IndexedDB: the settings, the hotkeys, the log and the player's own archives.
const HOME = '/home/web_user';
const ARCHIVE_NAMES = ['valdmoor.q7r', 'music.q7r'];
// A stored set lives in one of two folders, each a data folder for the engine (its archives are in data/ under
// it). A new set goes into the folder not in use, and SET_FILE names the new one only once the set is stored: a
// store that fails or is cut short leaves the set before it, and SET_FILE, as they were.
const SET_FOLDERS = [HOME + '/game', HOME + '/game-2'];
const SET_FILE = HOME + '/game-set';
// No game archive comes near this: a .zip entry that says or turns out to unpack to more is refused.
const MAX_ARCHIVE_BYTES = 512 * 1024 * 1024;
// Said once per browser storage (the flag goes with it when the browser drops the site's data).
const KEEP_NOTICE_FLAG = 'tarnwick-keep-files-said';

const fileChooser = document.getElementById('game-files');
const chooseFilesButton = document.getElementById('choose-files');
const forgetFilesButton = document.getElementById('forget-files');

// The set folder in use: the one SET_FILE names, else the first (where sets were stored before there were two).
function currentSetFolder() {
  try {
    const named = FS.readFile(SET_FILE, { encoding: 'utf8' }).trim();
    return SET_FOLDERS.includes(named) ? named : SET_FOLDERS[0];
  } catch {
    return SET_FOLDERS[0];
  }
}

function otherSetFolder(folder) {
  return SET_FOLDERS.find((candidate) => candidate !== folder);
}

function pathExists(path) {
  return FS.analyzePath(path).exists;
}

function holdsArchives(folder) {
  return ARCHIVE_NAMES.every((name) => pathExists(folder + '/data/' + name));
}

function makeFolders(path) {
  let current = '';
  for (const part of path.split('/').filter(Boolean)) {
    current += '/' + part;
    if (!pathExists(current)) {
      FS.mkdir(current);
    }
  }
}

function emptyDataFolder(folder) {
  const data = folder + '/data';
  if (!pathExists(data)) {
    return;
  }
  for (const name of FS.readdir(data)) {
    if (name !== '.' && name !== '..') {
      FS.unlink(data + '/' + name);
    }
  }
}

// Called once the storage has been read into HOME: the folder of the player's own set, or null for none. What is
// left in the other folder (a store that did not finish) goes at the next copy to the storage.
function chooseUserGame() {
  const folder = currentSetFolder();
  emptyDataFolder(otherSetFolder(folder));
  return holdsArchives(folder) ? folder : null;
}

// Whether the browser storage holds a set of the player's archives, read before the engine's file system is there,
// so that the sample set, when it is needed, arrives alongside the engine instead of after it. The engine's own
// reading of the storage decides; a wrong guess costs a download, never the start.
function storedArchivesPresent() {
  return new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(HOME);
    } catch {
      resolve(false);
      return;
    }
    // No storage yet: nothing is made here, the runtime makes it.
    request.onupgradeneeded = () => request.transaction.abort();
    request.onerror = () => resolve(false);
    request.onsuccess = () => {
      const storage = request.result;
      if (!storage.objectStoreNames.contains('FILE_DATA')) {
        storage.close();
        resolve(false);
        return;
      }
      const store = storage.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
      const counts = SET_FOLDERS.map((folder) => ARCHIVE_NAMES.map((name) => store.count(folder + '/data/' + name)));
      store.transaction.oncomplete = () => {
        storage.close();
        resolve(counts.some((set) => set.every((count) => count.result > 0)));
      };
      store.transaction.onerror = () => resolve(false);
    };
  });
}

// Which archive a file's name gives, or null. Letter case does not count (the engine ignores it too), nor the copy
// number that a phone's downloads add to a second copy of a file ("valdmoor (1).q7r", "music-2.q7r").
function archiveNamed(fileName) {
  const found = /^(.+?)(?:\s*\(\d+\)|-\d+)?\.q7r$/i.exec(fileName.trim());
  if (!found) {
    return null;
  }
  const name = found[1].toLowerCase() + '.q7r';
  return ARCHIVE_NAMES.includes(name) ? name : null;
}

// Phone pickers offer only the files whose type they know behind a filter, which a .q7r is not (iPhone and iPad
// grey such files out): where a finger is among the ways to point, the picker offers every file and the page sorts
// them out.
function fileFilter() {
  return matchMedia('(any-pointer: coarse)').matches ? '' : '.q7r,.zip';
}

// ---- .zip files ----------------------------------------------------------------------------------------------

// What stops a .zip: the sentence's end after "NAME cannot be used: ".
class ZipRefusal extends Error {}

const ZIP_LOCAL_HEADER = 0x04034b50;
const ZIP_CENTRAL_HEADER = 0x02014b50;
const ZIP_END = 0x06054b50;
const ZIP64_END_LOCATOR = 0x07064b50;
const ZIP_END_SIZE = 22;
const ZIP_MAX_COMMENT = 0xffff;
// Entries that macOS adds beside the files it packs (their resource forks): never unpacked, never stored.
const MACOS_NOISE = /^__MACOSX\//;

async function readSlice(file, start, end) {
  return new Uint8Array(await file.slice(start, end).arrayBuffer());
}

function startsWithZipSignature(bytes) {
  if (bytes.length < 4) {
    return false;
  }
  const signature = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
  return signature === ZIP_LOCAL_HEADER || signature === ZIP_END;
}

// The end record: the last place in the file's tail whose signature and comment length end the file exactly.
async function readZipEnd(file) {
  const tailStart = Math.max(0, file.size - ZIP_END_SIZE - ZIP_MAX_COMMENT);
  const tail = await readSlice(file, tailStart, file.size);
  const view = new DataView(tail.buffer);
  for (let at = tail.length - ZIP_END_SIZE; at >= 0; --at) {
    if (view.getUint32(at, true) !== ZIP_END || at + ZIP_END_SIZE + view.getUint16(at + 20, true) !== tail.length) {
      continue;
    }
    const end = {
      disk: view.getUint16(at + 4, true),
      directoryDisk: view.getUint16(at + 6, true),
      entriesHere: view.getUint16(at + 8, true),
      entries: view.getUint16(at + 10, true),
      directorySize: view.getUint32(at + 12, true),
      directoryOffset: view.getUint32(at + 16, true),
      offset: tailStart + at,
    };
    const zip64Locator = at >= 20 && view.getUint32(at - 20, true) === ZIP64_END_LOCATOR;
    if (zip64Locator || end.entries === 0xffff || end.directorySize === 0xffffffff ||
        end.directoryOffset === 0xffffffff) {
      throw new ZipRefusal('it is a .zip in the form for very large files (zip64), which the page does not read.');
    }
    if (end.disk !== 0 || end.directoryDisk !== 0 || end.entriesHere !== end.entries) {
      throw new ZipRefusal('it is one part of a .zip split into several, which the page does not read.');
    }
    if (end.directoryOffset + end.directorySize > end.offset) {
      break;
    }
    return end;
  }
  throw new ZipRefusal('it is not a .zip file, or it is damaged.');
}

// The central directory's records: { name, flags, method, crc, packedSize, size, headerOffset }.
function readZipDirectory(bytes, count) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const names = new TextDecoder('utf-8');
  const entries = [];
  let at = 0;
  for (let index = 0; index < count; ++index) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== ZIP_CENTRAL_HEADER) {
      throw new ZipRefusal('it is damaged (its list of files is cut short).');
    }
    const nameLength = view.getUint16(at + 28, true);
    const next = at + 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (next > bytes.length) {
      throw new ZipRefusal('it is damaged (its list of files is cut short).');
    }
    entries.push({
      flags: view.getUint16(at + 8, true),
      method: view.getUint16(at + 10, true),
      crc: view.getUint32(at + 16, true),
      packedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      headerOffset: view.getUint32(at + 42, true),
      name: names.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
    });
    at = next;
  }
  return entries;
}

// Which archive an entry holds; refuses every entry that is not one of the two, and each kind of entry the page does
// not unpack. Returns null for an entry that is skipped.
function archiveOfEntry(entry, taken) {
  const name = entry.name;
  if (/(^|[\/\\])\.\.([\/\\]|$)/.test(name) || name.startsWith('/') || name.includes('\\') ||
      (name.includes('/') && !MACOS_NOISE.test(name))) {
    throw new ZipRefusal(`it holds folders (${name}): put the two archives at its top, outside any folder.`);
  }
  if (MACOS_NOISE.test(name)) {
    return null;
  }
  const archive = archiveNamed(name);
  if (archive === null) {
    throw new ZipRefusal(`it holds ${name}, which is not one of the game's two archives: put only ` +
      `${ARCHIVE_NAMES.join(' and ')} into it.`);
  }
  if (taken.has(archive)) {
    throw new ZipRefusal(`it holds ${archive} twice.`);
  }
  if ((entry.flags & 0x41) !== 0) {
    throw new ZipRefusal(`${name} in it is encrypted: pack the archives without a password.`);
  }
  if (entry.size === 0xffffffff || entry.packedSize === 0xffffffff || entry.headerOffset === 0xffffffff) {
    throw new ZipRefusal('it is a .zip in the form for very large files (zip64), which the page does not read.');
  }
  if (entry.method !== 0 && entry.method !== 8) {
    throw new ZipRefusal(`${name} in it is packed with a method the page does not read (number ${entry.method}): ` +
      'pack it with plain deflate, the usual kind.');
  }
  if (entry.size > MAX_ARCHIVE_BYTES) {
    throw new ZipRefusal(`${name} in it would unpack to ${Math.round(entry.size / 1e6)} MB, more than any game ` +
      'archive.');
  }
  if (entry.method === 0 && entry.packedSize !== entry.size) {
    throw new ZipRefusal(`${name} in it is damaged.`);
  }
  return archive;
}

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let bit = 0; bit < 8; ++bit) {
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) {
    crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// An entry's bytes, unpacked into room of its declared size: more than that stops the unpacking at once.
async function unpackEntry(file, entry, directoryOffset) {
  const damaged = new ZipRefusal(`${entry.name} in it is damaged.`);
  const header = await readSlice(file, entry.headerOffset, entry.headerOffset + 30);
  const view = new DataView(header.buffer);
  if (header.length < 30 || view.getUint32(0, true) !== ZIP_LOCAL_HEADER) {
    throw damaged;
  }
  const start = entry.headerOffset + 30 + view.getUint16(26, true) + view.getUint16(28, true);
  if (start + entry.packedSize > directoryOffset) {
    throw damaged;
  }
  const packed = file.slice(start, start + entry.packedSize);
  let bytes;
  try {
    bytes = new Uint8Array(entry.size);
  } catch {
    throw new ZipRefusal(`the browser has no room to unpack ${entry.name}: close other tabs and try again.`);
  }
  if (entry.method === 0) {
    bytes.set(new Uint8Array(await packed.arrayBuffer()));
  } else {
    const reader = packed.stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    let filled = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) {
          break;
        }
        if (filled + value.length > bytes.length) {
          reader.cancel().catch(() => {});
          throw damaged;
        }
        bytes.set(value, filled);
        filled += value.length;
      }
    } catch {
      throw damaged;
    }
    if (filled !== bytes.length) {
      throw damaged;
    }
  }
  if (crc32(bytes) !== entry.crc) {
    throw damaged;
  }
  return bytes;
}

// The archives a .zip holds, as a Map from archive name to bytes; throws a ZipRefusal for anything else in it.
async function unpackZip(file) {
  if (typeof DecompressionStream !== 'function') {
    throw new ZipRefusal('this browser cannot unpack a .zip: update it, or choose the two archives themselves.');
  }
  const end = await readZipEnd(file);
  const directory = await readSlice(file, end.directoryOffset, end.directoryOffset + end.directorySize);
  const entries = readZipDirectory(directory, end.entries);
  const taken = new Map();
  for (const entry of entries) {
    const archive = archiveOfEntry(entry, taken);
    if (archive !== null) {
      taken.set(archive, entry);
    }
  }
  if (taken.size === 0) {
    throw new ZipRefusal(`it holds neither ${ARCHIVE_NAMES.join(' nor ')}.`);
  }
  const unpacked = new Map();
  for (const [archive, entry] of taken) {
    unpacked.set(archive, await unpackEntry(file, entry, end.directoryOffset));
  }
  return unpacked;
}

// ---- Choosing and storing ------------------------------------------------------------------------------------

// The archives chosen so far, by name, until both are there and stored.
const chosenArchives = new Map();
let storing = false;

// Every file of one choice: a .zip (told by its first bytes, or its name) gives the archives it holds, another file
// the archive its name gives. Resolves to a Map from archive name to bytes, or null once the reason is said.
async function archivesOfChoice(files) {
  const found = new Map();
  for (const file of files) {
    const start = await readSlice(file, 0, 4);
    if (startsWithZipSignature(start) || /\.zip$/i.test(file.name)) {
      let unpacked;
      try {
        unpacked = await unpackZip(file);
      } catch (error) {
        const reason = error instanceof ZipRefusal ? error.message : 'it cannot be read (' + error + ').';
        showMessage(`${file.name} cannot be used, and nothing stored before has changed: ${reason}`);
        return null;
      }
      for (const [name, bytes] of unpacked) {
        found.set(name, bytes);
      }
      continue;
    }
    const archive = archiveNamed(file.name);
    if (archive === null) {
      showMessage(`${file.name} is not one of the game's files: choose ${ARCHIVE_NAMES.join(' and ')}, or a .zip ` +
        'holding them.');
      return null;
    }
    found.set(archive, new Uint8Array(await file.arrayBuffer()));
  }
  return found;
}

// The set goes into the folder not in use; SET_FILE names it once the archives are stored. The page then starts
// again on them.
async function storeChosenArchives() {
  const before = currentSetFolder();
  const target = holdsArchives(before) ? otherSetFolder(before) : before;
  const shown = dataSource.textContent;
  const failed = () => {
    emptyDataFolder(target);
    if (target !== before) {
      FS.rmdir(target + '/data');
      FS.rmdir(target);
    }
    if (target !== before) {
      FS.writeFile(SET_FILE, before);
    }
    dataSource.textContent = shown;
    showMessage('Your game files could not be stored (the browser storage refused them, perhaps for lack of ' +
      'room): the files stored before are kept as they were.');
  };
  dataSource.textContent = 'Storing your game files...';
  emptyDataFolder(target);
  makeFolders(target + '/data');
  for (const name of ARCHIVE_NAMES) {
    FS.writeFile(target + '/data/' + name, chosenArchives.get(name), { canOwn: true });
  }
  chosenArchives.clear();
  if (!(await persist())) {
    failed();
    return false;
  }
  FS.writeFile(SET_FILE, target);
  if (!(await persist())) {
    failed();
    return false;
  }
  return true;
}

async function takeChoice(files) {
  if (!storageRead) {
    showMessage('Your game files cannot be kept: the browser storage could not be read. Reload the page to try again.');
    return;
  }
  const found = await archivesOfChoice(files);
  if (found === null) {
    return;
  }
  for (const [name, bytes] of found) {
    chosenArchives.set(name, bytes);
  }
  const missing = ARCHIVE_NAMES.filter((name) => !chosenArchives.has(name));
  if (missing.length > 0) {
    showMessage(`${[...chosenArchives.keys()].join(' and ')} ${chosenArchives.size > 1 ? 'are' : 'is'} ready; ` +
      `choose the other archive too (missing: ${missing.join(', ')}).`);
    return;
  }
  if (await storeChosenArchives()) {
    await askForPersistentStorage();
    location.reload();
  }
}

// The browser may drop a site's storage when space runs short, unless the site's storage is marked persistent;
// a player who keeps their own archives here asks for that.
async function askForPersistentStorage() {
  if (!navigator.storage || !navigator.storage.persist) {
    return false;
  }
  try {
    return await navigator.storage.persist();
  } catch {
    return false;
  }
}

async function storageIsPersistent() {
  if (!navigator.storage || !navigator.storage.persisted) {
    return false;
  }
  try {
    return await navigator.storage.persisted();
  } catch {
    return false;
  }
}

// A player on their own files whose browser keeps them only while it has room (or, on an iPhone, while the site is
// visited every few days) is told so once, with the way to keep them.
async function sayOnceIfFilesMayGo() {
  let said;
  try {
    said = localStorage.getItem(KEEP_NOTICE_FLAG) !== null;
  } catch {
    said = false;
  }
  if (said || (await storageIsPersistent())) {
    return;
  }
  showMessage('This browser may delete your stored game files; to keep them, install the page (Add to Home ' +
    'Screen, or Install in the browser\'s menu).');
  try {
    localStorage.setItem(KEEP_NOTICE_FLAG, '1');
  } catch {
    // Without local storage the sentence comes back at the next visit.
  }
}

function openFileChooser() {
  fileChooser.accept = fileFilter();
  fileChooser.click();
}

chooseFilesButton.addEventListener('click', openFileChooser);
// From the keyboard the chooser opens at the key's press, before the runtime's own listener on the document starts
// the sound with the same gesture: the browser lets a gesture open one thing only.
chooseFilesButton.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    openFileChooser();
  }
});

fileChooser.addEventListener('change', async () => {
  const files = Array.from(fileChooser.files);
  fileChooser.value = '';
  if (files.length === 0 || storing) {
    return;
  }
  storing = true;
  try {
    await takeChoice(files);
  } finally {
    storing = false;
  }
});

forgetFilesButton.addEventListener('click', async () => {
  if (!storageRead || storing) {
    return;
  }
  storing = true;
  emptyDataFolder(currentSetFolder());
  await persist();
  location.reload();
});
