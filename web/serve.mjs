// A small local server for the site in this folder: 127.0.0.1 only, with the two headers that let the engine's
// worker threads share memory (cross-origin isolation).
// Usage: node serve.mjs [PORT]   (default 8080; 0 picks a free port). Prints the address once it listens.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('.', import.meta.url));
const port = Number(process.argv[2] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};
// Only the site's own files are served, never the build tree around them.
const served = new Set(['index.html', 'tarnwick-page.js', 'tarnwick.js', 'tarnwick.worker.js', 'tarnwick.wasm',
  'tarnwick.data', 'blend-check.html', 'blend_check.js', 'blend_check.worker.js', 'blend_check.wasm']);

const server = createServer(async (request, response) => {
  const headers = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cache-Control': 'no-cache',
  };
  let name;
  try {
    name = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname)).replace(/^[/\\]+/, '');
  } catch {
    name = '';
  }
  if (name === '') {
    name = 'index.html';
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, headers).end();
    return;
  }
  if (name.includes(sep) || !served.has(name)) {
    response.writeHead(404, headers).end('not found');
    return;
  }
  try {
    const body = await readFile(join(root, name));
    headers['Content-Type'] = types[extname(name)] ?? 'application/octet-stream';
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, headers).end('not found');
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`tarnwick is served at http://127.0.0.1:${server.address().port}/`);
});
