// The page's static server: what it hands out and what it refuses (links, FIFOs, devices,
// sockets, other methods), that idle, half-sent and over-long requests never stop it serving, that
// a burst past its bound is answered rather than dropped, and that files are streamed.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import { execFile, execFileSync } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { serveFolder } from '../../scripts/serve-web.mjs';

// Status and body of a GET for `target`, sent exactly as written (no URL normalising).
function get(base, target) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(base);
    http.get({ hostname, port, path: target }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    }).on('error', reject);
  });
}

test('serves what is really inside the folder, nothing outside, links or not', async () => {
  const scratch = await fs.mkdtemp(path.join(os.tmpdir(), 'varnok52-serve-'));
  const site = path.join(scratch, 'site');
  const outside = path.join(scratch, 'outside');
  await fs.mkdir(path.join(site, 'sub'), { recursive: true });
  await fs.mkdir(outside);
  await fs.writeFile(path.join(site, 'index.html'), 'home');
  await fs.writeFile(path.join(site, 'sub', 'a.js'), 'inner');
  await fs.writeFile(path.join(outside, 'secret.txt'), 'secret');
  await fs.symlink('sub/a.js', path.join(site, 'inner-link.js'));
  await fs.symlink(path.join(outside, 'secret.txt'), path.join(site, 'secret-link.txt'));
  await fs.symlink('../outside/secret.txt', path.join(site, 'relative-link.txt'));
  await fs.symlink(outside, path.join(site, 'outside-folder'));
  await fs.symlink(site, path.join(scratch, 'site-link'));

  // Served through a link to the folder: the folder's real location is what counts.
  const { server, url } = await serveFolder(path.join(scratch, 'site-link'));
  try {
    const cases = [
      ['/', 200, 'home'],
      ['/sub/a.js', 200, 'inner'],
      ['/inner-link.js', 200, 'inner'],
      ['/secret-link.txt', 404, ''],
      ['/relative-link.txt', 404, ''],
      ['/outside-folder/secret.txt', 404, ''],
      ['/../outside/secret.txt', 404, ''],
      ['/%2e%2e/outside/secret.txt', 404, ''],
      ['/sub/..%2f..%2foutside/secret.txt', 404, ''],
      ['/missing.js', 404, ''],
      ['/sub', 404, ''],
    ];
    for (const [target, status, body] of cases) {
      assert.deepEqual(await get(url, target), { status, body }, target);
    }
  } finally {
    server.close();
    await fs.rm(scratch, { recursive: true, force: true });
  }
});

// A site with one page, in a fresh folder; `more` adds to it.
async function site(more = async () => {}) {
  const folder = await fs.mkdtemp(path.join(os.tmpdir(), 'varnok52-serve-'));
  await fs.writeFile(path.join(folder, 'index.html'), 'home');
  await more(folder);
  return folder;
}

// Connections that send part of a request, or nothing, and then wait; each resolves `closed`
// when the server closes it. What the server says first (a 408 to a half-sent request) is read
// and dropped: a socket that leaves data unread never sees the end that follows it.
function idleClients(base, count) {
  const { hostname, port } = new URL(base);
  return Array.from({ length: count }, (_, i) => {
    const socket = net.connect({ host: hostname, port });
    socket.on('error', () => {});
    socket.resume();
    if (i % 2 === 0) socket.write('GET / HTTP/1.1\r\nHost: x\r\n');
    const closed = new Promise((resolve) => socket.on('close', resolve));
    return { socket, closed };
  });
}

test('only regular files are served: a FIFO, a device or a socket is 404 and holds up nothing',
  async () => {
    const sockets = [];
    const folder = await site(async (f) => {
      execFileSync('mkfifo', [path.join(f, 'fifo')]);
      execFileSync('mknod', [path.join(f, 'null'), 'c', '1', '3']);
      const listener = net.createServer();
      await new Promise((resolve) => listener.listen(path.join(f, 'socket'), resolve));
      sockets.push(listener);
    });
    const { server, url } = await serveFolder(folder);
    try {
      const answers = await Promise.all([
        ...Array.from({ length: 5 }, () => get(url, '/fifo')),
        get(url, '/null'), get(url, '/socket'), get(url, '/'),
      ]);
      assert.deepEqual(answers.map((a) => a.status), [404, 404, 404, 404, 404, 404, 404, 200]);
    } finally {
      server.close();
      sockets.forEach((s) => s.close());
      await fs.rm(folder, { recursive: true, force: true });
    }
  });

test('idle and half-sent requests never shut new clients out, and are closed in time', async () => {
  const folder = await site();
  // More idle clients than the bound on connections: the oldest idle ones make room.
  const bounded = await serveFolder(folder, 0, { connections: 50, idleMs: 60_000, graceMs: 100 });
  const crowd = idleClients(bounded.url, 120);
  try {
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(await get(bounded.url, '/'), { status: 200, body: 'home' });
  } finally {
    crowd.forEach((c) => c.socket.destroy());
    bounded.server.close();
  }
  // Short limits: every silent or half-sent client is closed by the server itself.
  const quick = await serveFolder(folder, 0, { idleMs: 300, requestMs: 300 });
  try {
    await Promise.all(idleClients(quick.url, 20).map((c) => c.closed));
    assert.deepEqual(await get(quick.url, '/'), { status: 200, body: 'home' });
  } finally {
    quick.server.close();
    await fs.rm(folder, { recursive: true, force: true });
  }
});

test('a request line over the limit is refused and the server goes on', async () => {
  const folder = await site();
  const { server, url } = await serveFolder(folder);
  try {
    assert.equal((await get(url, `/?text=${'A'.repeat(1 << 20)}`)).status, 431);
    assert.deepEqual(await get(url, '/'), { status: 200, body: 'home' });
  } finally {
    server.close();
    await fs.rm(folder, { recursive: true, force: true });
  }
});

// A crowd of separate clients in a process of its own (so that they come as fast as the kernel
// lets them, not as this test's event loop hands them out), each sending one GET and reading the
// whole reply: how many got each status, or the error that ended them unanswered.
function crowd(base, count, target) {
  const { port } = new URL(base);
  const clients = `
    const net = require('node:net');
    const one = () => new Promise((resolve) => {
      const socket = net.connect({ host: '127.0.0.1', port: ${port} });
      const chunks = [];
      socket.on('connect', () => socket.write(
        'GET ${target} HTTP/1.1\\r\\nHost: x\\r\\nConnection: close\\r\\n\\r\\n'));
      socket.on('data', (chunk) => chunks.push(chunk));
      socket.on('error', (error) => resolve(error.code));
      socket.on('close', () => {
        const reply = Buffer.concat(chunks).toString('latin1');
        const [head, body = ''] = reply.split('\\r\\n\\r\\n');
        const status = head.split(' ')[1] ?? 'nothing';
        const retry = /\\r\\nRetry-After: 1(\\r|$)/i.test(head);
        resolve(status === '503' && !retry ? '503 without Retry-After' :
          status === '200' ? \`200 with \${body.length} bytes\` : status);
      });
    });
    Promise.all(Array.from({ length: ${count} }, one)).then((answers) => {
      const counts = {};
      for (const answer of answers) counts[answer] = (counts[answer] ?? 0) + 1;
      console.log(JSON.stringify(counts));
    });`;
  return new Promise((resolve, reject) => {
    execFile(process.execPath, ['-e', clients], (error, stdout) =>
      (error ? reject(error) : resolve(JSON.parse(stdout))));
  });
}

test('a burst of 1,000 clients: each is answered, 200 or 503 with Retry-After', async () => {
  const size = 65536;
  const folder = await site(async (f) => fs.writeFile(path.join(f, 'page.js'), 'x'.repeat(size)));
  for (const connections of [256, 32]) {
    const { server, url } = await serveFolder(folder, 0, { connections });
    try {
      const counts = await crowd(url, 1000, '/page.js');
      const whole = `200 with ${size} bytes`;
      assert.deepEqual(Object.keys(counts).filter((key) => key !== whole && key !== '503'), [],
        `at bound ${connections}: ${JSON.stringify(counts)}`);
      assert.ok(counts[whole] > 0, `at bound ${connections}: ${JSON.stringify(counts)}`);
      // Told to come back, a client is served once the burst has passed.
      assert.deepEqual(await crowd(url, 1, '/page.js'), { [whole]: 1 });
    } finally {
      server.close();
    }
  }
  await fs.rm(folder, { recursive: true, force: true });
});

test('files are streamed: clients that do not read hold back the reading, not the memory',
  async () => {
    const size = 64 << 20;
    const folder = await site(async (f) => {
      const file = await fs.open(path.join(f, 'big.bin'), 'w');
      await file.truncate(size);
      await file.close();
    });
    const { server, url } = await serveFolder(folder);
    const { hostname, port } = new URL(url);
    const before = process.memoryUsage().rss;
    const stalled = Array.from({ length: 20 }, () => {
      const socket = net.connect({ host: hostname, port });
      socket.on('error', () => {});
      socket.write('GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n');
      socket.pause();
      return socket;
    });
    try {
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const grown = process.memoryUsage().rss - before;
      assert.ok(grown < size, `${(grown / 2 ** 20).toFixed(0)} MB more for 20 stalled clients`);
      const head = await new Promise((resolve, reject) => {
        http.request({ hostname, port, path: '/big.bin', method: 'HEAD' }, (response) => {
          response.resume();
          resolve(response.headers['content-length']);
        }).on('error', reject).end();
      });
      assert.equal(head, String(size));
    } finally {
      stalled.forEach((socket) => socket.destroy());
      server.close();
      await fs.rm(folder, { recursive: true, force: true });
    }
  });

test('a method other than GET and HEAD is 405 with the methods allowed', async () => {
  const folder = await site();
  const { server, url } = await serveFolder(folder);
  const { hostname, port } = new URL(url);
  try {
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
      const answer = await new Promise((resolve, reject) => {
        http.request({ hostname, port, path: '/', method }, (response) => {
          response.resume();
          resolve([response.statusCode, response.headers.allow]);
        }).on('error', reject).end();
      });
      assert.deepEqual(answer, [405, 'GET, HEAD'], method);
    }
  } finally {
    server.close();
    await fs.rm(folder, { recursive: true, force: true });
  }
});
