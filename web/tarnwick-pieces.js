// The sample set in pieces: the site holds each archive cut into pieces of whole entries (q7r-kit pieces), listed in
// site.json in the order the menu reads them. The page fetches the pieces that the first frame needs ("start")
// before the engine starts, then the music ("ahead"), then the rest ("later"), while the menu shows. The engine
// reads each archive as one file of its full size, whose bytes come from the pieces: a read of a piece that has
// not arrived yet waits for it. On the engine's main thread the read suspends the engine (ASYNCIFY) until the
// piece is there, and the browser goes on meanwhile; a read that cannot suspend (one made for a worker thread, or
// while the engine is suspended already) fetches the piece there and then. Works from any static host: whole
// files only, no ranges, no compression needed.
'use strict';

const TarnwickPieces = (() => {
  const GROUP_ORDER = ['start', 'ahead', 'later'];
  // Later pieces are fetched two at a time: the second's request crosses the network's latency while the first
  // arrives.
  const LATER_IN_FLIGHT = 2;
  const EIO = 29;

  // What happened, for the page's tests and the benchmark: when each piece arrived and which reads had to wait.
  const log = { arrivals: [], waits: [], fetchedInPlace: [] };
  let archives = [];
  let fetcher = null;
  // Reads made by the engine's main thread through its own file-read call, which may suspend.
  let directReads = 0;

  function makeArchive(list) {
    const archive = { name: list.name, size: list.size, bytes: new Uint8Array(list.size), pieces: [] };
    for (const piece of list.pieces) {
      archive.pieces.push({ file: piece.file, offset: piece.offset, size: piece.size, group: piece.group,
        archive, arrived: false, request: null });
    }
    return archive;
  }

  // Takes the lists of site.json ({ name, size, pieces: [{ file, offset, size, group }] }); false when they do not
  // make whole archives (every byte in one piece).
  function prepare(lists) {
    if (!Array.isArray(lists) || lists.length === 0) {
      return false;
    }
    const made = [];
    for (const list of lists) {
      if (!list || typeof list.name !== 'string' || !Number.isSafeInteger(list.size) || !Array.isArray(list.pieces)) {
        return false;
      }
      const ranges = list.pieces.map((piece) => [piece.offset, piece.size]).sort((a, b) => a[0] - b[0]);
      let covered = 0;
      for (const [offset, size] of ranges) {
        if (offset !== covered || !(size > 0)) {
          return false;
        }
        covered += size;
      }
      if (covered !== list.size) {
        return false;
      }
      made.push(makeArchive(list));
    }
    archives = made;
    return true;
  }

  function allPieces() {
    return archives.flatMap((archive) => archive.pieces)
      .sort((a, b) => GROUP_ORDER.indexOf(a.group) - GROUP_ORDER.indexOf(b.group));
  }

  function store(piece, bytes) {
    if (piece.arrived) {
      return;
    }
    if (bytes.length !== piece.size) {
      throw new Error(`${piece.file}: ${bytes.length} bytes instead of ${piece.size}`);
    }
    piece.archive.bytes.set(bytes, piece.offset);
    piece.arrived = true;
    log.arrivals.push({ file: piece.file, group: piece.group, at: performance.now() });
  }

  // Fetches a piece once; a failed fetch may be tried again by the next read that needs it.
  function fetchPiece(piece) {
    if (piece.arrived) {
      return Promise.resolve();
    }
    if (!piece.request) {
      piece.request = fetcher(piece.file).then((response) => response.arrayBuffer())
        .then((buffer) => store(piece, new Uint8Array(buffer)))
        .catch((error) => {
          piece.request = null;
          throw error;
        });
    }
    return piece.request;
  }

  // The same, at once, for a read that cannot wait: the browser's synchronous request, whose text carries the bytes.
  function fetchPieceNow(piece) {
    log.fetchedInPlace.push({ file: piece.file, at: performance.now() });
    const request = new XMLHttpRequest();
    try {
      request.open('GET', piece.file, false);
      request.overrideMimeType('text/plain; charset=x-user-defined');
      request.send();
    } catch {
      return;
    }
    if (request.status !== 200) {
      return;
    }
    const text = request.responseText;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i) & 0xff;
    }
    try {
      store(piece, bytes);
    } catch (error) {
      console.warn(String(error));
    }
  }

  // The pieces that the first frame needs; resolves once all have arrived. `fetchFile` gives a response for a site
  // file (the page counts the bytes for its progress bar).
  function fetchStart(fetchFile) {
    fetcher = fetchFile;
    return Promise.all(allPieces().filter((piece) => piece.group === 'start').map(fetchPiece));
  }

  // The music, then the rest, in the list's order. Resolves once every piece has arrived.
  let rest = null;
  function fetchRest() {
    if (!rest) {
      rest = (async () => {
        const pending = allPieces().filter((piece) => !piece.arrived);
        for (const piece of pending.filter((piece) => piece.group !== 'later')) {
          await fetchPiece(piece);
        }
        const later = pending.filter((piece) => piece.group === 'later');
        const next = async () => {
          while (later.length > 0) {
            await fetchPiece(later.shift());
          }
        };
        await Promise.all(Array.from({ length: LATER_IN_FLIGHT }, next));
      })();
    }
    return rest;
  }

  // The piece that holds the byte.
  function pieceAt(archive, position) {
    return archive.pieces.find((piece) => position >= piece.offset && position < piece.offset + piece.size);
  }

  // Where the bytes that have arrived, from the position on, end (the position itself when its piece is missing).
  function arrivedUntil(archive, position, end) {
    let until = position;
    while (until < end) {
      const piece = pieceAt(archive, until);
      if (!piece || !piece.arrived) {
        break;
      }
      until = piece.offset + piece.size;
    }
    return Math.min(until, end);
  }

  function canSuspend() {
    return directReads > 0 && typeof Asyncify === 'object' && Asyncify.currData === null &&
      Asyncify.state === Asyncify.State.Normal;
  }

  // A read gives the bytes from the position up to the first piece that has not arrived: the C library reads past
  // an entry into its buffer, and the next entry's piece is not waited for. Only a read whose first byte is
  // missing waits, for that piece.
  function read(stream, buffer, offset, length, position) {
    const archive = stream.node.pieceArchive;
    const end = Math.min(archive.size, position + length);
    if (end <= position) {
      return 0;
    }
    if (typeof Asyncify === 'object' && Asyncify.state === Asyncify.State.Rewinding) {
      // The engine resumes the read that waited: this ends the wait, and the bytes are there (or did not come).
      Asyncify.handleSleep(() => {});
    } else {
      const first = pieceAt(archive, position);
      if (!first.arrived && canSuspend()) {
        log.waits.push({ file: first.file, at: performance.now() });
        Asyncify.handleSleep((wake) => {
          fetchPiece(first).then(() => wake(0), () => wake(0));
        });
        // Nothing is read while the engine suspends; the same call comes again when it resumes.
        return 0;
      }
      if (!first.arrived) {
        fetchPieceNow(first);
      }
    }
    const until = arrivedUntil(archive, position, end);
    if (until === position) {
      throw new FS.ErrnoError(EIO);
    }
    buffer.set(archive.bytes.subarray(position, until), offset);
    return until - position;
  }

  // Each archive as a read-only file of the directory, of its full size from the start.
  function mount(directory) {
    FS.mkdirTree(directory);
    for (const archive of archives) {
      const node = FS.createFile(directory, archive.name, {}, true, false);
      node.pieceArchive = archive;
      Object.defineProperty(node, 'usedBytes', { get: () => archive.size });
      node.stream_ops = { ...node.stream_ops, read };
    }
  }

  // The engine's imports, with its file reads counted: only those may suspend the engine.
  function watchImports(imports) {
    const table = imports && imports.wasi_snapshot_preview1;
    if (!table || typeof table.fd_read !== 'function') {
      return;
    }
    const original = table.fd_read;
    table.fd_read = (...args) => {
      directReads += 1;
      try {
        return original(...args);
      } finally {
        directReads -= 1;
      }
    };
  }

  function files() {
    return allPieces().map((piece) => piece.file);
  }

  function startBytes() {
    return allPieces().filter((piece) => piece.group === 'start').map((piece) => [piece.file, piece.size]);
  }

  return { prepare, fetchStart, fetchRest, mount, watchImports, canSuspend, files, startBytes, log };
})();
