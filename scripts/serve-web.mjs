#!/usr/bin/env node
// Serves a folder over HTTP on 127.0.0.1 only: node scripts/serve-web.mjs FOLDER [PORT]
import fs from 'node:fs/promises';
import { constants } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream/promises';
import { pathToFileURL } from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',  // lets the browser compile the program while it downloads
};

// How long a client may be silent or take over its request, and how many connections are open
// at once. Past the bound an idle connection makes room: one between requests, or one that has
// been open for `graceMs` without a whole request (idle and half-sent requests never shut new
// clients out). When none is idle, a request that comes in over the bound is answered 503 with
// Retry-After, never closed unanswered.
const defaultLimits = { idleMs: 10_000, requestMs: 10_000, connections: 256, graceMs: 1_000 };
const retryAfterSeconds = 1;
const allowed = 'GET, HEAD';

// Starts serving `folder`; port 0 picks a free one. Resolves to the server and its base URL.
// Only regular files whose real location (symbolic links followed) is inside the folder are
// served; a FIFO, device or socket there is 404, without being opened for more than a look.
// Files are streamed: a client that reads slowly holds back the reading, not the memory.
// `headers` go with every file served.
export async function serveFolder(folder, port = 0, limits = {}, headers = {}) {
  const { idleMs, requestMs, connections, graceMs } = { ...defaultLimits, ...limits };
  const root = await fs.realpath(folder);
  const inside = (file) => file.startsWith(root + path.sep);
  // Each open connection, in the order they came: when, and whether a request of it was answered.
  const open = new Map();
  const replying = new WeakSet();
  const overBound = new WeakSet();  // came in when the bound was reached and nothing was idle
  const server = http.createServer({
    headersTimeout: requestMs,
    requestTimeout: requestMs,
    keepAliveTimeout: Math.min(idleMs, 5_000),
    connectionsCheckingInterval: Math.max(100, Math.min(requestMs / 4, 1_000)),
  }, async (request, response) => {
    const socket = request.socket;
    replying.add(socket);
    if (open.has(socket)) open.get(socket).answered = true;
    response.on('close', () => replying.delete(socket));
    const fail = (status, headers = {}) => response.writeHead(status, headers).end();
    if (overBound.has(socket)) {
      return fail(503, { 'Retry-After': String(retryAfterSeconds), Connection: 'close' });
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405, { Allow: allowed });
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return fail(400);
    }
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!inside(file)) return fail(404);
    let handle;
    try {
      const real = await fs.realpath(file);
      if (!inside(real)) return fail(404);
      // Non-blocking, so that opening a FIFO cannot wait for a writer; only then is it known
      // what the name is.
      handle = await fs.open(real, constants.O_RDONLY | constants.O_NONBLOCK);
      const stat = await handle.stat();
      if (!stat.isFile()) return fail(404);
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-store',
        ...headers,
      });
      if (request.method === 'HEAD' || stat.size === 0) return response.end();
      // No further than the size announced, should the file grow meanwhile.
      const body = handle.createReadStream({ start: 0, end: stat.size - 1 });
      handle = undefined;  // the stream closes it
      // A read error after the header can only cut the reply short.
      await pipeline(body, response).catch(() => response.destroy());
    } catch {
      if (!response.headersSent) fail(404);
    } finally {
      await handle?.close();
    }
  });
  // A connection silent for idleMs is closed (one that never sends a byte included).
  server.setTimeout(idleMs);
  const idle = (socket, { since, answered }, now) => !replying.has(socket) &&
    (answered || now - since >= graceMs);
  server.on('connection', (socket) => {
    const now = Date.now();
    open.set(socket, { since: now, answered: false });
    socket.on('close', () => open.delete(socket));
    if (open.size <= connections) return;
    for (const [old, state] of open) {
      if (old !== socket && idle(old, state, now)) {
        old.destroy();
        return;
      }
    }
    overBound.add(socket);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    // A backlog above the bound, so that a burst waits in the kernel rather than being refused.
    server.listen(port, '127.0.0.1', 4 * connections, () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const [folder, port = '8000'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: serve-web.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    await fs.access(path.join(folder, 'index.html'));
    const { url } = await serveFolder(folder, Number(port));
    console.log(`serving ${path.resolve(folder)} on ${url} (Ctrl-C stops)`);
  } catch (error) {
    console.error(`serve-web: ${error.message}`);
    process.exit(1);
  }
}
