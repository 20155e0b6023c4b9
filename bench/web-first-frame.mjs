#!/usr/bin/env node
// The web build's download size and its time from navigation to the first frame in headless
// Chromium, beside the native floor: the whole `varnok52 screenshot` process (start, draw, PNG,
// exit), which has no window to open.
// Usage: node bench/web-first-frame.mjs [PAGE_DIR [VARNOK52_TOOL [RUNS]]]
//   (defaults: build/web, build/tools/varnok52, 20; build the page with `--target web` first)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import zlib from 'node:zlib';

import { serveFolder } from '../scripts/serve-web.mjs';
import { launchChromium, openDemo } from '../tests/web/harness.mjs';

const [pageDir = 'build/web', tool = 'build/tools/varnok52', runsText = '20'] =
  process.argv.slice(2);
const runs = Number(runsText);

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(1)} ms  (min ${sorted[0].toFixed(1)}, ` +
    `max ${sorted[sorted.length - 1].toFixed(1)}, ${sorted.length} runs)`;
}

for (const file of ['varnok52-demo.wasm', 'varnok52-demo.js']) {
  const bytes = fs.readFileSync(path.join(pageDir, file));
  const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`${file.padEnd(20)} ${String(bytes.length).padStart(7)} bytes, ` +
    `${String(gzipped).padStart(6)} gzipped`);
}

const browser = await launchChromium();
const { server, url } = await serveFolder(pageDir);
const web = [];
try {
  for (let i = 0; i < runs; ++i) {
    // A fresh context each time: nothing cached, so every run fetches and compiles the program.
    const run = await openDemo(browser, url);
    const handle = await run.page.waitForFunction(
      () => performance.getEntriesByName('varnok52-first-frame')[0]?.startTime);
    web.push(await handle.jsonValue());
    await run.close();
  }
} finally {
  await browser.close();
  server.close();
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-bench-'));
const native = [];
try {
  for (let i = 0; i < runs; ++i) {
    const start = performance.now();
    execFileSync(tool, ['screenshot', path.join(folder, 'demo.png')]);
    native.push(performance.now() - start);
  }
} finally {
  fs.rmSync(folder, { recursive: true, force: true });
}

console.log(`web: navigation to first frame   ${summary(web)}`);
console.log(`native floor: screenshot process ${summary(native)}`);
