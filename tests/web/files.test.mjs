// The player's own files as a phone gives them: the picker's filter, the two archives chosen one at a time, a .zip
// holding them, every kind of damaged or hostile .zip (made here by a small writer), a store that the browser
// storage refuses, and the sentence said once when the browser may drop the files.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync, gzipSync } from 'node:zlib';
import { KnownDevices } from 'puppeteer-core';

import { QUIET_MUSIC, SAMPLE_DATA_DIR, launchBrowser, openPage, startServer, waitForRuntime } from './support.mjs';

const VALDMOOR = readFileSync(join(SAMPLE_DATA_DIR, 'valdmoor.q7r'));
const MUSIC = readFileSync(join(SAMPLE_DATA_DIR, 'music.q7r'));
const QUIET = readFileSync(QUIET_MUSIC);
const SET_FOLDERS = ['/home/web_user/game', '/home/web_user/game-2'];

// zlib's own CRC-32 of the bytes: the last eight bytes of a gzip stream are the CRC and the length.
function crc32(bytes) {
  return gzipSync(bytes).readUInt32LE(gzipSync(bytes).length - 8);
}

// A .zip of the given entries: { name, data, method (0 stored, 8 deflate; another number is written as is, with the
// data stored), flags, size / packedSize / crc (written instead of the true values), packed (the bytes written) }.
// options.zip64 adds a zip64 end locator before the end record; options.cut drops that many bytes from the end.
function makeZip(entries, options = {}) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const entry of entries) {
    const name = Buffer.from(entry.name, 'utf8');
    const method = entry.method ?? 8;
    const packed = entry.packed ?? (method === 8 ? deflateRawSync(entry.data) : entry.data);
    const fields = {
      flags: (entry.flags ?? 0) | 0x800,
      crc: entry.crc ?? crc32(entry.data),
      packedSize: entry.packedSize ?? packed.length,
      size: entry.size ?? entry.data.length,
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(fields.flags, 6);
    local.writeUInt16LE(method, 8);
    local.writeUInt32LE(fields.crc, 14);
    local.writeUInt32LE(fields.packedSize, 18);
    local.writeUInt32LE(fields.size, 22);
    local.writeUInt16LE(name.length, 26);
    locals.push(local, name, packed);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(fields.flags, 8);
    central.writeUInt16LE(method, 10);
    central.writeUInt32LE(fields.crc, 16);
    central.writeUInt32LE(fields.packedSize, 20);
    central.writeUInt32LE(fields.size, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    centrals.push(central, name);
    offset += local.length + name.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const locator = Buffer.alloc(options.zip64 ? 20 : 0);
  if (options.zip64) {
    locator.writeUInt32LE(0x07064b50, 0);
  }
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  const zip = Buffer.concat([...locals, directory, locator, end]);
  return zip.subarray(0, zip.length - (options.cut ?? 0));
}

const BOTH = [{ name: 'valdmoor.q7r', data: VALDMOOR }, { name: 'music.q7r', data: QUIET, method: 0 }];

// Each row: a choice of files that must leave the stored set as it was, and the one sentence the page says.
const refusedCases = [
  { rule: 'a declared size past any archive', file: 'bomb.zip', bytes: () => makeZip([{ name: 'valdmoor.q7r',
    data: Buffer.alloc(1000), size: 600 * 1024 * 1024 }]), said: /valdmoor\.q7r in it would unpack to 629 MB, more than any game archive\.$/ },
  { rule: 'more unpacked than declared', file: 'bomb.zip', bytes: () => makeZip([{ name: 'valdmoor.q7r',
    data: Buffer.alloc(64 * 1024 * 1024), size: 1000 }]), said: /valdmoor\.q7r in it is damaged\.$/ },
  { rule: 'a name in a folder', file: 'set.zip', bytes: () => makeZip([{ name: 'data/valdmoor.q7r', data: VALDMOOR },
    { name: 'music.q7r', data: MUSIC }]), said: /it holds folders \(data\/valdmoor\.q7r\): put the two archives at its top/ },
  { rule: 'a name leading out of the folder', file: 'set.zip', bytes: () => makeZip([{ name: '../valdmoor.q7r',
    data: VALDMOOR }]), said: /it holds folders \(\.\.\/valdmoor\.q7r\)/ },
  { rule: 'a Windows folder', file: 'set.zip', bytes: () => makeZip([{ name: 'data\\music.q7r', data: MUSIC }]),
    said: /it holds folders \(data\\music\.q7r\)/ },
  { rule: 'a folder entry', file: 'set.zip', bytes: () => makeZip([{ name: 'game/', data: Buffer.alloc(0), method: 0 },
    ...BOTH]), said: /it holds folders \(game\/\)/ },
  { rule: 'the macOS noise leading out', file: 'set.zip', bytes: () => makeZip([...BOTH,
    { name: '__MACOSX/../valdmoor.q7r', data: VALDMOOR }]), said: /it holds folders \(__MACOSX\/\.\.\/valdmoor\.q7r\)/ },
  { rule: 'a third file', file: 'set.zip', bytes: () => makeZip([...BOTH, { name: 'readme.txt', data: Buffer.from('hi') }]),
    said: /it holds readme\.txt, which is not one of the game's two archives: put only valdmoor\.q7r and music\.q7r into it\.$/ },
  { rule: 'an archive twice', file: 'set.zip', bytes: () => makeZip([...BOTH, { name: 'VALDMOOR.Q7R', data: VALDMOOR }]),
    said: /it holds valdmoor\.q7r twice\.$/ },
  { rule: 'an encrypted entry', file: 'set.zip', bytes: () => makeZip([{ name: 'valdmoor.q7r', data: VALDMOOR, flags: 1 },
    BOTH[1]]), said: /valdmoor\.q7r in it is encrypted/ },
  { rule: 'another packing method', file: 'set.zip', bytes: () => makeZip([BOTH[0], { name: 'music.q7r', data: MUSIC,
    method: 12 }]), said: /music\.q7r in it is packed with a method the page does not read \(number 12\)/ },
  { rule: 'zip64', file: 'set.zip', bytes: () => makeZip(BOTH, { zip64: true }), said: /zip64/ },
  { rule: 'zip64 sizes in a record', file: 'set.zip', bytes: () => makeZip([{ name: 'valdmoor.q7r', data: VALDMOOR,
    size: 0xffffffff }]), said: /zip64/ },
  { rule: 'a wrong CRC', file: 'set.zip', bytes: () => makeZip([{ name: 'valdmoor.q7r', data: VALDMOOR, crc: 1 }, BOTH[1]]),
    said: /valdmoor\.q7r in it is damaged\.$/ },
  { rule: 'a stored entry whose sizes differ', file: 'set.zip', bytes: () => makeZip([BOTH[0], { name: 'music.q7r',
    data: MUSIC, method: 0, size: MUSIC.length + 1 }]), said: /music\.q7r in it is damaged\.$/ },
  { rule: 'a broken deflate stream', file: 'set.zip', bytes: () => makeZip([{ name: 'valdmoor.q7r', data: VALDMOOR,
    packed: Buffer.alloc(500, 0xff) }, BOTH[1]]), said: /valdmoor\.q7r in it is damaged\.$/ },
  { rule: 'a zip cut short', file: 'set.zip', bytes: () => makeZip(BOTH, { cut: 30 }),
    said: /it is not a \.zip file, or it is damaged\.$/ },
  { rule: 'a .zip of neither archive', file: 'empty.zip', bytes: () => makeZip([]),
    said: /it holds neither valdmoor\.q7r nor music\.q7r\.$/ },
  { rule: 'a file of another name', file: 'notes.txt', bytes: () => Buffer.from('notes'),
    said: /^notes\.txt is not one of the game's files: choose valdmoor\.q7r and music\.q7r, or a \.zip holding them\.$/ },
];

// What the browser storage holds of the player's archives: "folder/name" -> size in their own database, and
// "HOME folder/name" -> size for a copy in HOME's storage, where none may be left.
async function storedArchives(page) {
  return page.evaluate((folders) => {
    const keys = folders.flatMap((folder) => ['valdmoor.q7r', 'music.q7r'].map((name) => folder + '/data/' + name));
    const read = (database, storeName, size, prefix) => new Promise((resolve) => {
      const request = indexedDB.open(database);
      request.onerror = () => resolve({});
      request.onsuccess = () => {
        if (!request.result.objectStoreNames.contains(storeName)) {
          request.result.close();
          resolve({});
          return;
        }
        const store = request.result.transaction([storeName], 'readonly').objectStore(storeName);
        const found = {};
        for (const key of keys) {
          store.get(key).onsuccess = (event) => {
            if (event.target.result) {
              found[prefix + key] = size(event.target.result);
            }
          };
        }
        store.transaction.oncomplete = () => {
          request.result.close();
          resolve(found);
        };
      };
    });
    return Promise.all([read('tarnwick-archives', 'archives', (record) => record.blob.size, ''),
      read('/home/web_user', 'FILE_DATA', (record) => record.contents.length, 'HOME ')])
      .then(([apart, home]) => ({ ...apart, ...home }));
  }, SET_FOLDERS);
}

async function messageText(page) {
  return page.$eval('#message', (box) => (box.hidden ? '' : document.getElementById('message-text').textContent));
}

async function closeMessage(page) {
  if (await page.$eval('#message', (box) => !box.hidden)) {
    await page.click('#message-close');
  }
}

// Gives the page's file control these files; with reload set, waits for the page to start again on them.
async function choose(page, paths, { reload = false } = {}) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
  if (reload) {
    await Promise.all([page.waitForNavigation({ timeout: 60000 }), chooser.accept(paths)]);
    await waitForRuntime(page);
  } else {
    await chooser.accept(paths);
  }
}

async function waitForMessage(page, expected) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('message-text').textContent),
    { timeout: 20000, polling: 50 }, expected.source);
}

describe('the player\'s files from a phone', () => {
  let server;
  let chromium;
  let filesDir;
  before(async () => {
    server = await startServer();
    chromium = await launchBrowser();
    filesDir = mkdtempSync(join(tmpdir(), 'tarnwick-phone-files-'));
  });
  after(async () => {
    await chromium?.close();
    await server?.stop();
    rmSync(filesDir, { recursive: true, force: true });
  });

  function writeFile(name, bytes) {
    const dir = mkdtempSync(join(filesDir, 'choice-'));
    writeFileSync(join(dir, name), bytes);
    return join(dir, name);
  }

  async function player(viewport = undefined) {
    const context = await chromium.browser.createBrowserContext();
    const problems = [];
    const page = await openPage(context, server.url, problems, viewport);
    await waitForRuntime(page);
    return { context, page, problems };
  }

  const filterCases = [
    { device: 'a desktop', viewport: undefined, accept: '.q7r,.zip' },
    { device: 'a Pixel 5', viewport: KnownDevices['Pixel 5'].viewport, accept: '' },
    { device: 'an iPad held sideways', viewport: KnownDevices['iPad landscape'].viewport, accept: '' },
  ];
  for (const { device, viewport, accept } of filterCases) {
    test(`on ${device} the picker's filter is "${accept}"`, async () => {
      const { context, page, problems } = await player(viewport);
      try {
        const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose-files')]);
        assert.equal(await page.$eval('#game-files', (input) => input.accept), accept);
        await chooser.cancel();
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }

  test('the archives one at a time, then a .zip of them; each set replaces the one before, which goes', async () => {
    const { context, page, problems } = await player();
    try {
      // The first archive alone is held until the other comes, and nothing is stored yet.
      await choose(page, [join(SAMPLE_DATA_DIR, 'valdmoor.q7r')]);
      await waitForMessage(page, /^valdmoor\.q7r is ready; choose the other archive too \(missing: music\.q7r\)\.$/);
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/sample');
      assert.deepEqual(await storedArchives(page), {});
      await closeMessage(page);

      // The second under the name a phone gives a second download of a file.
      const renamed = join(mkdtempSync(join(filesDir, 'renamed-')), 'Music (1).q7r');
      copyFileSync(join(SAMPLE_DATA_DIR, 'music.q7r'), renamed);
      await choose(page, [renamed], { reload: true });
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), SET_FOLDERS[0]);
      assert.deepEqual(await storedArchives(page), { [SET_FOLDERS[0] + '/data/valdmoor.q7r']: VALDMOOR.length,
        [SET_FOLDERS[0] + '/data/music.q7r']: MUSIC.length });
      // The browser keeps this site's storage only while it has room: said once.
      assert.match(await messageText(page), /^This browser may delete your stored game files; to keep them, install the page/);

      // A .zip with macOS's noise beside the archives, one deflated and one stored.
      const zip = writeFile('tarnwick files.zip', makeZip([...BOTH, { name: '__MACOSX/._valdmoor.q7r',
        data: Buffer.from('resource fork') }]));
      await choose(page, [zip], { reload: true });
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), SET_FOLDERS[1]);
      await page.waitForFunction(() => Module.savedCount > 0, { timeout: 20000 });
      await page.waitForFunction(async (folder) => {
        await persist();
        return !FS.analyzePath(folder + '/data/valdmoor.q7r').exists;
      }, { timeout: 20000, polling: 200 }, SET_FOLDERS[0]);
      assert.deepEqual(await storedArchives(page), { [SET_FOLDERS[1] + '/data/valdmoor.q7r']: VALDMOOR.length,
        [SET_FOLDERS[1] + '/data/music.q7r']: QUIET.length });
      assert.equal(await messageText(page), '');
      const bytes = await page.evaluate((folder) => Array.from(FS.readFile(folder + '/data/music.q7r')), SET_FOLDERS[1]);
      assert.ok(Buffer.from(bytes).equals(QUIET));

      // Back to the sample set: the stored set goes.
      await Promise.all([page.waitForNavigation(), page.click('#forget-files')]);
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), '/sample');
      assert.deepEqual(await storedArchives(page), {});
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('every damaged or hostile choice is one sentence, and the stored set stays as it was', async () => {
    const { context, page, problems } = await player();
    try {
      await choose(page, [join(SAMPLE_DATA_DIR, 'valdmoor.q7r'), join(SAMPLE_DATA_DIR, 'music.q7r')], { reload: true });
      await closeMessage(page);
      const stored = await storedArchives(page);
      assert.equal(Object.keys(stored).length, 2);
      // An archive held for a set, which a refused choice leaves held.
      await choose(page, [join(SAMPLE_DATA_DIR, 'music.q7r')]);
      await waitForMessage(page, /^music\.q7r is ready/);
      await closeMessage(page);
      for (const refused of refusedCases) {
        const path = writeFile(refused.file, refused.bytes());
        await choose(page, [path, join(SAMPLE_DATA_DIR, 'valdmoor.q7r')]);
        await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 20000 });
        const said = await messageText(page);
        assert.match(said, refused.said, refused.rule);
        if (refused.file.endsWith('.zip')) {
          assert.match(said, new RegExp(`^${refused.file.replace('.', '\\.')} cannot be used, and nothing stored ` +
            'before has changed: '), refused.rule);
        }
        assert.doesNotMatch(said, /\n/, refused.rule);
        await closeMessage(page);
        assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), SET_FOLDERS[0], refused.rule);
        assert.deepEqual(await storedArchives(page), stored, refused.rule);
      }
      // A browser that cannot unpack: the .zip is refused alike.
      await page.evaluate(() => {
        delete window.DecompressionStream;
      });
      await choose(page, [writeFile('set.zip', makeZip(BOTH))]);
      await waitForMessage(page, /^set\.zip cannot be used, and nothing stored before has changed: this browser cannot unpack a \.zip: update it, or choose the two archives themselves\.$/);
      await closeMessage(page);
      assert.deepEqual(await storedArchives(page), stored);
      // The held archive is still there: the other completes the set.
      await choose(page, [writeFile('valdmoor.q7r', VALDMOOR)], { reload: true });
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), SET_FOLDERS[1]);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a browser that keeps the site\'s storage is not told that the files may go', async () => {
    const { context, page, problems } = await player();
    try {
      await context.overridePermissions(new URL(server.url).origin, ['persistent-storage']);
      await choose(page, [writeFile('set.zip', makeZip(BOTH))], { reload: true });
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), SET_FOLDERS[0]);
      assert.equal(await messageText(page), '');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a store that the browser storage refuses keeps the set stored before, and says so', async () => {
    const { context, page, problems } = await player();
    try {
      await choose(page, [join(SAMPLE_DATA_DIR, 'valdmoor.q7r'), join(SAMPLE_DATA_DIR, 'music.q7r')], { reload: true });
      await closeMessage(page);
      const stored = await storedArchives(page);
      // The storage takes nothing of the new folder, as when the disk is full.
      await page.evaluate((folder) => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (value, key) {
          if (String(key).startsWith(folder)) {
            throw new DOMException('The test filled the storage.', 'QuotaExceededError');
          }
          return put.call(this, value, key);
        };
      }, SET_FOLDERS[1]);
      await choose(page, [writeFile('set.zip', makeZip(BOTH))]);
      await waitForMessage(page, /^Your game files could not be stored \(the browser storage refused them, perhaps for lack of room\): the files stored before are kept as they were\.$/);
      assert.equal(await page.$eval('#data-source', (line) => line.textContent), 'Playing your own game files.');
      await page.reload();
      await waitForRuntime(page);
      assert.equal(await page.evaluate(() => ENV.TARNWICK_DATA), SET_FOLDERS[0]);
      assert.deepEqual(await storedArchives(page), stored);
      assert.equal(await messageText(page), '');
      assert.deepEqual(problems.filter((problem) => !/test filled the storage/.test(problem)), []);
    } finally {
      await context.close();
    }
  });
});
