#!/usr/bin/env node
// The demo page's download size and its time from navigation to the first frame in headless
// Chromium, beside two floors measured in the same run, each page fetched fresh every time:
// a plain page that puts one 640x480 frame on a canvas from an inline script, and the emptiest
// Emscripten page (a main that puts the same frame and returns, built here with emcc -O2).
// Usage: node bench/web-first-frame.mjs [PAGE_DIR [RUNS]]
//   (defaults: build/web, 20; build the page with `--target web` first)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { serveFolder } from '../scripts/serve-web.mjs';
import { launchChromium, openDemo } from '../tests/web/harness.mjs';

const [pageDir = 'build/web', runsText = '20'] = process.argv.slice(2);
const runs = Number(runsText);

function median(times) {
  return [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return `median ${median(times).toFixed(1)} ms  (min ${sorted[0].toFixed(1)}, ` +
    `max ${sorted[sorted.length - 1].toFixed(1)}, ${sorted.length} runs)`;
}

for (const file of ['varnok52-demo.wasm', 'varnok52-demo.js']) {
  const bytes = fs.readFileSync(path.join(pageDir, file));
  const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`${file.padEnd(20)} ${String(bytes.length).padStart(7)} bytes, ` +
    `${String(gzipped).padStart(6)} gzipped`);
}

// The floors' pages, beside a copy of the demo's, in one folder served as one site.
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-first-frame-'));
fs.cpSync(pageDir, path.join(site, 'demo'), { recursive: true });
const putFrame = `
  const canvas = document.getElementById('screen');
  const frame = new ImageData(640, 480);
  frame.data.fill(255);
  canvas.getContext('2d').putImageData(frame, 0, 0);
  performance.mark('varnok52-first-frame');`;
const page = (body) => '<!doctype html><html lang="en"><head><meta charset="utf-8">' +
  '<title>floor</title><link rel="icon" href="data:,"></head><body>' +
  `<canvas id="screen" width="640" height="480"></canvas>${body}</body></html>`;
fs.writeFileSync(path.join(site, 'canvas.html'), page(`<script>${putFrame}</script>`));
fs.writeFileSync(path.join(site, 'empty.c'), '#include <emscripten.h>\n' +
  `EM_JS(void, PutFrame, (), {${putFrame}});\nint main(void) { PutFrame(); return 0; }\n`);
execFileSync('emcc', ['-O2', '-o', path.join(site, 'empty.js'), path.join(site, 'empty.c')],
  { stdio: 'inherit', env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } });
fs.writeFileSync(path.join(site, 'empty.html'), page('<script src="empty.js"></script>'));

const pages = { demo: 'demo/index.html', canvas: 'canvas.html', empty: 'empty.html' };
const times = Object.fromEntries(Object.keys(pages).map((name) => [name, []]));
const browser = await launchChromium();
const { server, url } = await serveFolder(site);
try {
  // Interleaved, so that whatever else the machine does weighs on each page alike.
  for (let i = 0; i < runs; ++i) {
    for (const [name, address] of Object.entries(pages)) {
      // A fresh context each time: nothing cached, so every run fetches and compiles the program.
      const run = await openDemo(browser, url + address);
      const handle = await run.page.waitForFunction(
        () => performance.getEntriesByName('varnok52-first-frame')[0]?.startTime);
      times[name].push(await handle.jsonValue());
      await run.close();
    }
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(site, { recursive: true, force: true });
}

console.log(`demo: navigation to first frame    ${summary(times.demo)}`);
console.log(`floor: plain canvas page          ${summary(times.canvas)}`);
console.log(`floor: empty Emscripten page      ${summary(times.empty)}`);
const ratio = (floor) => (median(times.demo) / median(times[floor])).toFixed(2);
console.log(`demo / plain canvas ${ratio('canvas')}x, demo / empty Emscripten ${ratio('empty')}x`);
