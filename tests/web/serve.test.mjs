// The page's static server: what it hands out and what it refuses, links included.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import http from 'node:http';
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
