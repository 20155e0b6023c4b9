// Shared parts of the browser tests: Chromium driven by playwright-core, the built page served on
// 127.0.0.1, the demo's run as the page shows it, and a PNG decoder for comparing pixels.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before } from 'node:test';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

import { serveFolder } from '../../scripts/serve-web.mjs';

export const ScreenWidth = 640;
export const ScreenHeight = 480;
const FirstFrameMark = 'varnok52-first-frame';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run these tests through ctest)`);
  return value;
}

// The chromium on PATH; a missing browser is a failure, not a reason to skip.
function findChromium() {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(folder || '.', 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error('chromium not found on PATH (install Debian\'s chromium: scripts/setup)');
}

export function launchChromium() {
  return chromium.launch({
    executablePath: findChromium(),
    // No network here: nothing in the background may try to reach one.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run'],
  });
}

// Serves the built page (VARNOK52_WEB_DIR, assembled by the `web` target).
export async function servePage() {
  const folder = required('VARNOK52_WEB_DIR');
  for (const file of ['index.html', 'varnok52-demo.js', 'varnok52-demo.wasm', 'font.html',
    'varnok52-font.js', 'varnok52-font.wasm']) {
    if (!fs.existsSync(path.join(folder, file))) throw new Error(`${folder}/${file} is missing`);
  }
  return serveFolder(folder);
}

// Chromium and the served page for the tests of one file, started before them and stopped after.
// `open(options)` runs the demo in a page of its own (as openDemo), or with `path` another page
// of the site; `url` is where it is served.
export function demoSite() {
  let browser;
  let site;
  before(async () => {
    browser = await launchChromium();
    site = await servePage();
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });
  return {
    open: (options) => openDemo(browser, site.url + (options?.path ?? ''), options),
    get url() {
      return site.url;
    },
  };
}

// A page of its own for one run. `prepare(page)` runs before navigation (routes, listeners);
// `hasTouch` makes it a touch screen (no hover, coarse pointer), `pixelRatio` sets the device
// pixels per CSS pixel.
export async function openDemo(browser, url,
  { viewport, hasTouch = false, pixelRatio = 1, prepare } = {}) {
  const context = await browser.newContext({
    viewport: viewport ?? { width: 800, height: 600 },
    deviceScaleFactor: pixelRatio,
    hasTouch,
    isMobile: hasTouch,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (prepare) await prepare(page);
  await page.goto(url);
  return { page, errors, close: () => context.close() };
}

// Resolves once the program shows its first frame, which it does as its key wait begins.
export function waitForFrame(page) {
  return page.waitForFunction(
    (mark) => performance.getEntriesByName(mark).length > 0, FirstFrameMark);
}

// Resolves once the page has drawn what changed before: the playground redraws once a frame.
export function drawn(page) {
  return page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
  }));
}

// The run's end as the page shows it: exit status and console text.
export async function waitForExit(page, timeout = 10000) {
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, null,
    { timeout });
  return runState(page);
}

// axe-core's checks of names, labels and contrast (WCAG 2.1 A and AA) on the page as it is now:
// the rules broken, each with where, and the rules that passed.
const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
export async function axeCheck(page) {
  await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
  }));
  return {
    violations: result.violations.map((violation) =>
      `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`),
    passes: result.passes.map((rule) => rule.id),
  };
}

// A finger on the page at CSS point {x, y} for `holdMs`, through the browser's own touch input.
export async function touchAt(page, { x, y }, holdMs) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.waitForTimeout(holdMs);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The console text and the exit status (null while the program runs).
export function runState(page) {
  return page.evaluate(() => ({
    status: document.body.dataset.exitStatus === undefined
      ? null : Number(document.body.dataset.exitStatus),
    console: document.getElementById('output').textContent,
  }));
}

// The canvas's pixels, RGBA, as getImageData reads them (the demo's screen unless named).
export async function canvasPixels(page, id = 'screen') {
  const { width, height, base64 } = await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let at = 0; at < image.data.length; at += 0x8000) {
      binary += String.fromCharCode(...image.data.subarray(at, at + 0x8000));
    }
    return { width: image.width, height: image.height, base64: btoa(binary) };
  }, id);
  return { width, height, rgba: new Uint8Array(Buffer.from(base64, 'base64')) };
}

// The demo's screen as `varnok52 screenshot` writes it, decoded to RGBA.
export function headlessScreen(folder) {
  const file = path.join(folder, 'demo.png');
  execFileSync(required('VARNOK52_TOOL'), ['screenshot', file]);
  return decodePng(fs.readFileSync(file));
}

// Decodes a non-interlaced PNG of 8-bit RGB or RGBA, or of a palette or greys at 1, 2, 4 or 8
// bits, to RGBA (what the screenshot tool, render and Chromium's screenshots write).
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0;
  let height = 0;
  let depth = 0;
  let type = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      [width, height, depth, type] =
        [body.readUInt32BE(0), body.readUInt32BE(4), body[8], body[9]];
      if (body[12] !== 0) throw new Error('interlaced PNG');
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 6: 4 }[type];
  if (!channels || (channels !== 1 && depth !== 8) || depth > 8) {
    throw new Error(`PNG type ${type}/${depth}`);
  }
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel / 8);  // bytes back to the pixel on the left
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= step ? rows[y * stride + x - step] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= step && y > 0 ? rows[(y - 1) * stride + x - step] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
      if (predicted === undefined) throw new Error(`PNG filter ${filter}`);
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const out = (y * width + x) * 4;
      if (channels === 1) {
        const bit = x * depth;
        const index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        const grey = (index * 255) / ((1 << depth) - 1);
        rgba.set(type === 3 ? [...palette.subarray(index * 3, index * 3 + 3), 255]
          : [grey, grey, grey, 255], out);
      } else {
        const pixel = rows.subarray(y * stride + x * channels, y * stride + (x + 1) * channels);
        rgba.set(channels === 4 ? pixel : [...pixel, 255], out);
      }
    }
  }
  return { width, height, rgba };
}

function paeth(left, up, corner) {
  const estimate = left + up - corner;
  const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - corner)];
  if (a <= b && a <= c) return left;
  return b <= c ? up : corner;
}

// Where two RGBA pictures first differ, or null when they are the same.
export function firstDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  }
  for (let i = 0; i < expected.rgba.length; ++i) {
    if (actual.rgba[i] !== expected.rgba[i]) {
      const pixel = i >> 2;
      const show = (picture) => Array.from(picture.rgba.subarray(pixel * 4, pixel * 4 + 4));
      return `pixel (${pixel % expected.width}, ${Math.floor(pixel / expected.width)}) is ` +
        `${show(actual)}, expected ${show(expected)}`;
    }
  }
  return null;
}
