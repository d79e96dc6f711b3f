// A small local server for the site in this folder: 127.0.0.1 only, with the two headers that let the engine's
// worker threads share memory (cross-origin isolation). It serves the files that site.json names, each in the
// compressed form the browser accepts (brotli, then gzip, made at build time), with its length and an ETag, so
// that a browser that has a file already gets "304 Not Modified" instead of the file again.
// Usage: node serve.mjs [--plain] [PORT]   (default 8080; 0 picks a free port). Prints the address once it listens.
// --plain leaves out the two isolation headers, as a static host that cannot set response headers serves the site.
import { createServer } from 'node:http';
import { createReadStream, readFileSync } from 'node:fs';
import { stat } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('.', import.meta.url));
const args = process.argv.slice(2);
const plain = args.includes('--plain');
const port = Number(args.find((arg) => arg !== '--plain') ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
  '.q7r': 'application/octet-stream',
};

// Only the site's own files are served, never the build tree around them; names are compared as written, so no
// path of the request reaches the file system.
// The pixel blend's own page (the browser tests and benchmark) is served beside the site without being part of it.
const blendCheckFiles = ['blend-check.html', 'blend_check.js', 'blend_check.worker.js', 'blend_check.wasm'];
const siteFiles = new Set(['site.json', ...Object.keys(JSON.parse(readFileSync(join(root, 'site.json'), 'utf8')).files),
  ...blendCheckFiles]);

// The encodings the request accepts, without those it refuses with q=0.
function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of String(header ?? '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const quality = parameters.map((parameter) => /^\s*q=([0-9.]+)\s*$/.exec(parameter)).find(Boolean);
    if (name && !(quality && Number(quality[1]) === 0)) {
      accepted.add(name);
    }
  }
  return accepted;
}

// The stored variant to send: [path, encoding or null, its file information].
async function chooseVariant(name, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (accepted.has(encoding) || accepted.has('*')) {
      try {
        const path = join(root, name + suffix);
        return [path, encoding, await stat(path)];
      } catch {
        // No such variant: the file does not shrink enough for it.
      }
    }
  }
  const path = join(root, name);
  return [path, null, await stat(path)];
}

function matchesTag(ifNoneMatch, etag) {
  return String(ifNoneMatch ?? '').split(',').map((tag) => tag.trim().replace(/^W\//, '')).some(
    (tag) => tag === etag || tag === '*');
}

const server = createServer(async (request, response) => {
  const headers = {
    ...(plain ? {} : { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' }),
    // Every use asks whether the file changed; the answer is a short 304 while it did not.
    'Cache-Control': 'no-cache',
  };
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '');
  } catch {
    response.writeHead(400, headers).end('bad request');
    return;
  }
  if (name === '') {
    name = 'index.html';
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { ...headers, Allow: 'GET, HEAD' }).end();
    return;
  }
  if (!siteFiles.has(name)) {
    response.writeHead(404, headers).end('not found');
    return;
  }
  let variant;
  try {
    variant = await chooseVariant(name, request.headers['accept-encoding']);
  } catch {
    response.writeHead(404, headers).end('not found');
    return;
  }
  const [path, encoding, info] = variant;
  headers['Content-Type'] = types[extname(name)] ?? 'application/octet-stream';
  headers.Vary = 'Accept-Encoding';
  headers.ETag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
  headers['Last-Modified'] = info.mtime.toUTCString();
  if (encoding) {
    headers['Content-Encoding'] = encoding;
  }
  if (matchesTag(request.headers['if-none-match'], headers.ETag)) {
    delete headers['Content-Type'];
    response.writeHead(304, headers).end();
    return;
  }
  headers['Content-Length'] = info.size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  createReadStream(path).on('error', () => response.destroy()).pipe(response);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`tarnwick is served at http://127.0.0.1:${server.address().port}/${plain ? ' without isolation headers' : ''}`);
});
