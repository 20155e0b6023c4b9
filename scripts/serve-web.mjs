#!/usr/bin/env node
// Serves a folder over HTTP on 127.0.0.1 only: node scripts/serve-web.mjs FOLDER [PORT]
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',  // lets the browser compile the program while it downloads
};

// Starts serving `folder`; port 0 picks a free one. Resolves to the server and its base URL.
// Only files whose real location (symbolic links followed) is inside the folder are served.
export async function serveFolder(folder, port = 0) {
  const root = await fs.realpath(folder);
  const inside = (file) => file.startsWith(root + path.sep);
  const server = http.createServer(async (request, response) => {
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
    try {
      const real = await fs.realpath(file);
      if (!inside(real)) return fail(404);
      const body = await fs.readFile(real);
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      fail(404);
    }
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
