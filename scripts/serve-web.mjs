#!/usr/bin/env node
// Serves a folder over HTTP on 127.0.0.1 only: node scripts/serve-web.mjs FOLDER [PORT]
import fs from 'node:fs/promises';
import { constants } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',  // lets the browser compile the program while it downloads
};

// How long a client may be silent or take over its request, and how many connections are open
// at once: past the bound the oldest connection without a reply under way is closed, so that
// idle and half-sent requests never shut new clients out.
const defaultLimits = { idleMs: 10_000, requestMs: 10_000, connections: 256 };

// Starts serving `folder`; port 0 picks a free one. Resolves to the server and its base URL.
// Only regular files whose real location (symbolic links followed) is inside the folder are
// served; a FIFO, device or socket there is 404, without being opened for more than a look.
export async function serveFolder(folder, port = 0, limits = {}) {
  const { idleMs, requestMs, connections } = { ...defaultLimits, ...limits };
  const root = await fs.realpath(folder);
  const inside = (file) => file.startsWith(root + path.sep);
  const replying = new WeakSet();
  const server = http.createServer({
    headersTimeout: requestMs,
    requestTimeout: requestMs,
    keepAliveTimeout: Math.min(idleMs, 5_000),
    connectionsCheckingInterval: Math.max(100, Math.min(requestMs / 4, 1_000)),
  }, async (request, response) => {
    const socket = request.socket;
    replying.add(socket);
    response.on('close', () => replying.delete(socket));
    const fail = (status) => response.writeHead(status).end();
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405);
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
      if (!(await handle.stat()).isFile()) return fail(404);
      const body = await handle.readFile();
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      fail(404);
    } finally {
      await handle?.close();
    }
  });
  // A connection silent for idleMs is closed (one that never sends a byte included).
  server.setTimeout(idleMs);
  const open = new Set();  // in the order they came
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => open.delete(socket));
    if (open.size <= connections) return;
    for (const old of open) {
      if (old !== socket && !replying.has(old)) {
        old.destroy();
        return;
      }
    }
    socket.destroy();  // every other one is being answered
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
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
