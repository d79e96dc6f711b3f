// The player's own game files: choosing them (the two archives one at a time or together, or a .zip holding them),
// checking a .zip before anything of it is used, keeping them in the browser storage without losing the set stored
// before, and saying when the browser may drop them. Loaded before tarnwick-page.js, whose persist() and
// showMessage() it uses.
'use strict';

// HOME is kept in the browser's IndexedDB (the runtime's IDBFS, copied whole into memory at every start): the
// settings, the hotkeys and the log. The player's own archives are kept apart, in a database of their own
// (ARCHIVE_DB), one record per archive ({ size, blob }) keyed by its path in the set's folder. The browser keeps a
// stored Blob on its disk: the engine reads each archive as a file of its full size whose bytes are read from the
// Blob as the engine asks for them (READ_CHUNK at a time, the last few kept), so neither storing nor starting
// holds a copy of the archives in the page.
const HOME = '/home/web_user';
const ARCHIVE_NAMES = ['valdmoor.q7r', 'music.q7r'];
// A stored set lives in one of two folders, each a data folder for the engine (its archives are in data/ under
// it). A new set goes into the folder not in use, and SET_FILE names the new one only once the set is stored: a
// store that fails or is cut short leaves the set before it, and SET_FILE, as they were.
const SET_FOLDERS = [HOME + '/game', HOME + '/game-2'];
const SET_FILE = HOME + '/game-set';
const ARCHIVE_DB = 'tarnwick-archives';
const ARCHIVE_STORE = 'archives';
const READ_CHUNK = 1024 * 1024;
const KEPT_CHUNKS = 8;
const EIO = 29;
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

// ---- The archives' own database --------------------------------------------------------------------------------

let archiveDatabase = null;

function openArchiveDatabase() {
  if (archiveDatabase) {
    return Promise.resolve(archiveDatabase);
  }
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(ARCHIVE_DB, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(ARCHIVE_STORE);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      archiveDatabase = request.result;
      resolve(archiveDatabase);
    };
  });
}

// Runs `work` on the store in one transaction; resolves to what it returned once the transaction is complete, and
// rejects when anything of it fails (a put that throws aborts the whole transaction).
async function archiveTransaction(mode, work) {
  const database = await openArchiveDatabase();
  return new Promise((resolve, reject) => {
    const transaction = database.transaction([ARCHIVE_STORE], mode);
    let result;
    transaction.oncomplete = () => resolve(result);
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error ?? new Error('the storage gave up the transaction'));
    try {
      result = work(transaction.objectStore(ARCHIVE_STORE));
    } catch (error) {
      transaction.abort();
      reject(error);
    }
  });
}

function archiveKey(folder, name) {
  return folder + '/data/' + name;
}

// Both archives of a set in one transaction: all or nothing is stored.
function putSet(folder, blobs) {
  return archiveTransaction('readwrite', (store) => {
    for (const name of ARCHIVE_NAMES) {
      const blob = blobs.get(name);
      store.put({ size: blob.size, blob }, archiveKey(folder, name));
    }
  });
}

// The set's records by archive name, or null when it lacks one.
async function getSet(folder) {
  const requests = await archiveTransaction('readonly', (store) => ARCHIVE_NAMES.map(
    (name) => [name, store.get(archiveKey(folder, name))]));
  const records = new Map();
  for (const [name, request] of requests) {
    const record = request.result;
    if (!record || !(record.blob instanceof Blob) || record.blob.size !== record.size) {
      return null;
    }
    records.set(name, record);
  }
  return records;
}

function dropSet(folder) {
  return archiveTransaction('readwrite', (store) => {
    for (const name of ARCHIVE_NAMES) {
      store.delete(archiveKey(folder, name));
    }
  });
}

// ---- Reading a stored archive ----------------------------------------------------------------------------------

function keepChunk(archive, index, bytes) {
  archive.chunks.delete(index);
  archive.chunks.set(index, bytes);
  while (archive.chunks.size > KEPT_CHUNKS) {
    archive.chunks.delete(archive.chunks.keys().next().value);
  }
  return bytes;
}

function chunkRange(archive, index) {
  const start = index * READ_CHUNK;
  return [start, Math.min(archive.size, start + READ_CHUNK)];
}

async function readChunk(archive, index) {
  const [start, end] = chunkRange(archive, index);
  return keepChunk(archive, index, new Uint8Array(await archive.blob.slice(start, end).arrayBuffer()));
}

// The same, at once, for a read that cannot wait (one made for a worker thread, or while the engine waits already):
// the browser's synchronous request of the chunk's own Blob URL, whose text carries the bytes.
function readChunkNow(archive, index) {
  const [start, end] = chunkRange(archive, index);
  const url = URL.createObjectURL(archive.blob.slice(start, end));
  try {
    const request = new XMLHttpRequest();
    request.open('GET', url, false);
    request.overrideMimeType('text/plain; charset=x-user-defined');
    request.send();
    const text = request.responseText;
    if (request.status !== 200 || text.length !== end - start) {
      return null;
    }
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i) & 0xff;
    }
    return keepChunk(archive, index, bytes);
  } catch {
    return null;
  } finally {
    URL.revokeObjectURL(url);
  }
}

// A read gives the bytes from the position on as far as the kept chunks go. On the engine's main thread a first
// chunk not kept suspends the engine (ASYNCIFY) while it is read, and the same call comes again when the engine
// resumes; a read that cannot suspend reads every chunk it needs there and then.
function readStored(stream, buffer, offset, length, position) {
  const archive = stream.node.storedArchive;
  const end = Math.min(archive.size, position + length);
  if (end <= position) {
    return 0;
  }
  let suspending = false;
  if (typeof Asyncify === 'object' && Asyncify.state === Asyncify.State.Rewinding) {
    Asyncify.handleSleep(() => {});
  } else if (!archive.chunks.has(Math.floor(position / READ_CHUNK)) && TarnwickPieces.canSuspend()) {
    Asyncify.handleSleep((wake) => {
      readChunk(archive, Math.floor(position / READ_CHUNK)).then(() => wake(0), () => wake(0));
    });
    return 0;
  } else {
    suspending = TarnwickPieces.canSuspend();
  }
  let at = position;
  while (at < end) {
    const index = Math.floor(at / READ_CHUNK);
    let chunk = archive.chunks.get(index);
    if (!chunk && (!suspending || at === position)) {
      chunk = readChunkNow(archive, index);
    }
    if (!chunk) {
      break;
    }
    const from = at - index * READ_CHUNK;
    const until = Math.min(chunk.length, from + (end - at));
    buffer.set(chunk.subarray(from, until), offset + (at - position));
    at += until - from;
  }
  if (at === position) {
    throw new FS.ErrnoError(EIO);
  }
  return at - position;
}

// The set's archives as read-only files of its data folder, of their full size.
function mountSet(folder, records) {
  makeFolders(folder + '/data');
  for (const [name, record] of records) {
    const node = FS.createFile(folder + '/data', name, {}, true, false);
    node.storedArchive = { size: record.size, blob: record.blob, chunks: new Map() };
    Object.defineProperty(node, 'usedBytes', { get: () => record.size });
    node.stream_ops = { ...node.stream_ops, read: readStored };
  }
}

// HOME's copies to its storage leave the archives out: they are in their own database.
function keepArchivesOutOfHome() {
  const localSet = IDBFS.getLocalSet;
  IDBFS.getLocalSet = (mount, callback) => localSet(mount, (error, local) => {
    if (!error) {
      for (const path of Object.keys(local.entries)) {
        if (FS.analyzePath(path).object?.storedArchive) {
          delete local.entries[path];
        }
      }
    }
    callback(error, local);
  });
}

// Called once the storage has been read into HOME: resolves to the folder of the player's own set, or null for
// none. What is left in the other folder (a store that did not finish, or the set before the last) goes. A set
// stored in HOME itself, as sets were before the archives had their own database, is moved there once; until the
// move succeeds it is used where it is.
async function chooseUserGame() {
  const folder = currentSetFolder();
  const other = otherSetFolder(folder);
  emptyDataFolder(other);
  try {
    await dropSet(other);
    if (holdsArchives(folder)) {
      await putSet(folder, new Map(ARCHIVE_NAMES.map(
        (name) => [name, new Blob([FS.readFile(archiveKey(folder, name))])])));
      emptyDataFolder(folder);
    }
    const records = await getSet(folder);
    if (!records) {
      return null;
    }
    mountSet(folder, records);
    return folder;
  } catch (error) {
    console.warn('The stored game files could not be read: ' + error);
    return holdsArchives(folder) ? folder : null;
  }
}

// Whether the browser storage holds a set of the player's archives, read before the engine's file system is there,
// so that the sample set, when it is needed, arrives alongside the engine instead of after it. The engine's own
// reading of the storage decides; a wrong guess costs a download, never the start.
function storedArchivesPresent() {
  return Promise.all([storedInHome(), storedApart()]).then((found) => found.some(Boolean), () => false);
}

function storedApart() {
  return Promise.all(SET_FOLDERS.map((folder) => getSet(folder).then((records) => records !== null)))
    .then((sets) => sets.some(Boolean), () => false);
}

function storedInHome() {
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

// The CRC-32 of bytes that follow those whose CRC is `crc` (0 for the first).
function crc32(crc, bytes) {
  crc = ~crc >>> 0;
  for (let i = 0; i < bytes.length; ++i) {
    crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// An entry's bytes as a Blob, unpacked a part at a time, each part handed to the browser's Blob store as it fills:
// the page never holds the whole entry. More than the declared size stops the unpacking at once.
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
  const stream = entry.method === 0 ? packed.stream() :
    packed.stream().pipeThrough(new DecompressionStream('deflate-raw'));
  const reader = stream.getReader();
  const parts = [];
  let pending = [];
  let pendingBytes = 0;
  let filled = 0;
  let crc = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      if (filled + value.length > entry.size) {
        reader.cancel().catch(() => {});
        throw damaged;
      }
      crc = crc32(crc, value);
      filled += value.length;
      if (entry.method !== 0) {
        pending.push(value);
        pendingBytes += value.length;
        if (pendingBytes >= READ_CHUNK) {
          parts.push(new Blob(pending));
          pending = [];
          pendingBytes = 0;
        }
      }
    }
  } catch {
    throw damaged;
  }
  if (filled !== entry.size || crc !== entry.crc) {
    throw damaged;
  }
  // A stored entry is the .zip's own bytes.
  return entry.method === 0 ? packed : new Blob([...parts, new Blob(pending)]);
}

// The archives a .zip holds, as a Map from archive name to Blob; throws a ZipRefusal for anything else in it.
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
// the archive its name gives. Resolves to a Map from archive name to Blob, or null once the reason is said.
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
    found.set(archive, file);
  }
  return found;
}

// The set goes into the folder not in use, in one transaction of the archives' database; SET_FILE names it once the
// archives are stored. The page then starts again on them, and that start drops the set before.
async function storeChosenArchives() {
  const before = currentSetFolder();
  const target = holdsArchives(before) ? otherSetFolder(before) : before;
  const shown = dataSource.textContent;
  const failed = async () => {
    if (target !== before) {
      FS.writeFile(SET_FILE, before);
    }
    try {
      await dropSet(target);
    } catch {
      // Dropped at the next start, which uses the set before.
    }
    dataSource.textContent = shown;
    showMessage('Your game files could not be stored (the browser storage refused them, perhaps for lack of ' +
      'room): the files stored before are kept as they were.');
  };
  dataSource.textContent = 'Storing your game files...';
  try {
    await putSet(target, chosenArchives);
  } catch (error) {
    console.warn('Storing the game files failed: ' + error);
    await failed();
    return false;
  }
  chosenArchives.clear();
  FS.writeFile(SET_FILE, target);
  if (!(await persist())) {
    await failed();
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
  const folder = currentSetFolder();
  try {
    await dropSet(folder);
  } catch (error) {
    console.warn('The stored game files could not be dropped: ' + error);
  }
  emptyDataFolder(folder);
  await persist();
  location.reload();
});
