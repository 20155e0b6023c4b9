// xterm.js, the terminal of VS Code and many web IDEs, in headless Chromium, fed from a
// pseudo-terminal running the real programs, its replies sent back: `varnok52 render HI` and the
// demo decoded back to pixels, with its image add-on (sixel and inline images, in pixels as the
// headless pictures) and without (block symbols, each cell the picture's pixels, nothing else).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { decodePng, launchChromium } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const xterm = path.join(here, 'node_modules', '@xterm');
const Columns = 80;
const Rows = 24;

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run these tests through ctest)`);
  return value;
}

let browser;
let folder;
before(async () => {
  browser = await launchChromium();
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-xtermjs-'));
});
after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// A page with an xterm.js of `columns` x `rows` cells, its image add-on loaded or not; what it
// answers goes to `session.send`. It tells its cell and text area size in pixels when asked.
async function openTerminal(images, columns = Columns, rows = Rows) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 },
    deviceScaleFactor: 1 });
  const session = { send: null, columns, rows };
  await page.exposeFunction('sendReply', (data) => session.send?.(data));
  await page.setContent('<!doctype html><body style="margin:0"><div id="terminal"></div></body>');
  await page.addStyleTag({ path: path.join(xterm, 'xterm', 'css', 'xterm.css') });
  await page.addScriptTag({ path: path.join(xterm, 'xterm', 'lib', 'xterm.js') });
  if (images) await page.addScriptTag({ path: path.join(xterm, 'addon-image', 'lib', 'addon-image.js') });
  const cell = await page.evaluate(async ({ columns, rows, images }) => {
    const terminal = new Terminal({
      cols: columns, rows, fontSize: 15, allowProposedApi: true,
      windowOptions: { getCellSizePixels: true, getWinSizePixels: true },
    });
    if (images) terminal.loadAddon(new ImageAddon.ImageAddon());
    terminal.open(document.getElementById('terminal'));
    terminal.onData((data) => sendReply(data));
    window.terminal = terminal;
    await new Promise((resolve) => terminal.write('', resolve));
    const { width, height } = terminal._core._renderService.dimensions.css.cell;
    return { width, height };
  }, { columns, rows, images });
  return { page, cell, session };
}

// Runs `command` on a pty feeding the page's terminal, until it ends (after `key`, typed once
// its output has rested); what the terminal shows then, as the page's screenshot.
async function run({ page, session }, command, environment, key) {
  let fed = Promise.resolve();
  let lastOutput = Date.now();
  const bridge = spawn('python3', [path.join(here, 'pty_bridge.py'), String(session.columns),
    String(session.rows), ...command], {
    env: { PATH: process.env.PATH, TERM: 'xterm-256color', COLORTERM: 'truecolor', ...environment },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  session.send = (data) => bridge.stdin.write(data);
  bridge.stdout.on('data', (chunk) => {
    lastOutput = Date.now();
    const base64 = chunk.toString('base64');
    fed = fed.then(() => page.evaluate((data) => new Promise((resolve) => {
      window.terminal.write(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)), resolve);
    }), base64));
  });
  const ended = new Promise((resolve) => bridge.on('exit', (code) => resolve(code)));
  let shown = null;
  if (key) {
    while (Date.now() - lastOutput < 1500) await new Promise((r) => setTimeout(r, 200));
    await fed;
    shown = await seen(page);
    bridge.stdin.write(key);
  }
  const status = await ended;
  await fed;
  return { status, ...(shown ?? await seen(page)) };
}

// What the terminal shows: a screenshot of its screen and its cells.
async function seen(page) {
  await page.waitForTimeout(300);  // images are drawn on the next frame
  const png = await page.locator('.xterm-screen').screenshot();
  return { png, shot: decodePng(png), cells: await cells(page) };
}

// The cells' characters and 24-bit colours, as xterm.js holds them.
function cells(page) {
  return page.evaluate(() => {
    const buffer = window.terminal.buffer.active;
    const rgb = (value) => [(value >> 16) & 255, (value >> 8) & 255, value & 255];
    const rows = [];
    for (let y = 0; y < window.terminal.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const row = [];
      for (let x = 0; x < window.terminal.cols; ++x) {
        const cell = line.getCell(x);
        row.push({
          char: cell.getChars() || ' ',
          fg: cell.isFgRGB() ? rgb(cell.getFgColor()) : null,
          bg: cell.isBgRGB() ? rgb(cell.getBgColor()) : null,
        });
      }
      rows.push(row);
    }
    return rows;
  });
}

// The PNG `varnok52` writes, each pixel `factor` x `factor`.
function model(args, factor) {
  const file = path.join(folder, `model-${args.join('-')}.png`);
  execFileSync(required('VARNOK52_TOOL'), args.length ? ['render', '-o', file, ...args]
    : ['screenshot', file]);
  const png = decodePng(fs.readFileSync(file));
  const width = png.width * factor;
  const height = png.height * factor;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const from = (Math.floor(y / factor) * png.width + Math.floor(x / factor)) * 4;
      rgba.set(png.rgba.subarray(from, from + 4), (y * width + x) * 4);
    }
  }
  return { width, height, rgba };
}

// Pixels of `picture` that differ by more than `tolerance` a channel from the screenshot's at
// the top-left.
function differing(shot, picture, tolerance) {
  let wrong = 0;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const at = (y * shot.width + x) * 4;
      const want = (y * picture.width + x) * 4;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(shot.rgba[at + c] - picture.rgba[want + c]) > tolerance) {
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
}

const tool = () => required('VARNOK52_TOOL');
const demo = () => required('VARNOK52_DEMO');
// A sixel register holds percentages: a colour within half a step of 2.55 levels.
const cases = [
  { name: 'sixel, as the add-on answers', environment: {}, tolerance: 2, sixel: true },
  { name: 'inline images, in VS Code', environment: { TERM_PROGRAM: 'vscode' }, tolerance: 0 },
  { name: 'inline images, forced', environment: { VARNOK52_TERMINAL: 'iterm2' }, tolerance: 0,
    args: ['--terminal-mode', 'iterm2'] },
];

for (const c of cases) {
  test(`with the image add-on, ${c.name}: render HI and the demo in pixels`, async (t) => {
    const terminal = await openTerminal(true);
    const { cell } = terminal;
    const factor = Math.max(1, Math.floor(Math.min(Math.round(cell.width),
      Math.round(cell.height) / 2)));
    const banner = await run(terminal, [tool(), 'render', ...(c.args ?? []), 'HI'],
      c.environment);
    assert.equal(banner.status, 0);
    const hi = model(['HI'], factor);
    assert.equal(differing(banner.shot, hi, c.tolerance), 0,
      `render HI: ${hi.width}x${hi.height} pixels at the top-left, cell ` +
      `${cell.width}x${cell.height}`);
    await terminal.page.close();

    // The demo where its screen fits 1:1 (100x40 cells), each pixel the headless screen's.
    const large = await openTerminal(true, 100, 40);
    const shown = await run(large, [demo()], c.environment, 'q');
    assert.equal(shown.status, 0);
    const text = shown.cells.map((row) => row.map((x) => x.char).join(''));
    assert.ok(text.every((line) => !/[\u2580-\u259f]/.test(line)), 'no block symbols');
    const screen = model([], 1);
    assert.equal(differing(shown.shot, screen, c.tolerance), 0, 'the demo screen 1:1');
    await large.page.close();

    // At 80x24 the screen scaled down to the free rows, each pixel the palette colour nearest
    // to the area it covers, as tests/terminal/pixels.py has it (a pixel halfway between two
    // colours may go either way: 1 in 200 allowed).
    const small = await openTerminal(true);
    const scaled = await run(small, [demo()], c.environment, 'q');
    assert.equal(scaled.status, 0);
    const shot = path.join(folder, 'demo-80x24.png');
    fs.writeFileSync(shot, scaled.png);
    const winsize = [Rows, Columns, Columns * Math.round(small.cell.width),
      Rows * Math.round(small.cell.height)];
    const check = execFileSync('python3', ['-c', `
import sys
sys.path[:0] = [${JSON.stringify(path.join(here, '..', 'terminal'))},
               ${JSON.stringify(path.join(here, '..', 'support'))}]
import pixels
winsize, sixel = tuple(map(int, sys.argv[1:5])), sys.argv[5] == "sixel"
width, height = pixels.placement(winsize, 640, 480, sixel)
picture = pixels.expected_picture(sys.argv[6], width, height)
shot = pixels.rgb_pixels(sys.argv[7])
print(width, height, pixels.count_differences(shot, picture, (0, 0), ${c.tolerance}))
`, ...winsize.map(String), c.sixel ? 'sixel' : 'png', path.join(folder, 'model-.png'), shot],
    { encoding: 'utf8' }).trim().split(' ').map(Number);
    const [width, height, wrong] = check;
    t.diagnostic(`the demo at 80x24: ${width}x${height}, ${wrong} pixels differ`);
    assert.ok(wrong <= Math.floor(width * height / 200),
      `the demo at 80x24: ${width}x${height}, ${wrong} pixels differ`);
    await small.page.close();
  });
}

test('without the image add-on: symbols, each cell the pixels under it, nothing garbled',
  async () => {
    for (const environment of [{}, { TERM_PROGRAM: 'vscode' }]) {
      // Colours asked for exactly; none asked for: the terminal's own (no colour in any cell),
      // the glyphs where the characters ink.
      for (const ink of [['--ink', 'white'], []]) {
        const terminal = await openTerminal(false);
        const banner = await run(terminal, [tool(), 'render', ...ink, 'HI'], environment);
        assert.equal(banner.status, 0);
        const rows = ink.length ? banner.cells.filter((row) => row.some((x) => x.bg || x.fg))
          : banner.cells.filter((row) => row.some((x) => x.char !== ' '));
        // Half blocks, two picture pixels a cell: the upper in the foreground where the
        // character inks the upper half, the lower likewise, else the background.
        const hi = model(['HI'], 1);
        assert.equal(rows.length, Math.ceil(hi.height / 2));
        let wrong = 0;
        rows.forEach((row, y) => {
          for (let x = 0; x < hi.width; ++x) {
            const { char, fg, bg } = row[x];
            assert.match(char, /^[ \u2580\u2584\u2588]$/);
            for (const [half, inks] of [[0, '\u2580\u2588'], [1, '\u2584\u2588']]) {
              const py = y * 2 + half;
              const at = (py * hi.width + x) * 4;
              const want = py < hi.height ? Array.from(hi.rgba.subarray(at, at + 3)) : [0, 0, 0];
              if (!ink.length) {
                if (fg || bg || inks.includes(char) !== (want.join() !== '0,0,0')) ++wrong;
                continue;
              }
              const got = inks.includes(char) ? fg : bg;
              if (!got || got.join() !== want.join()) ++wrong;
            }
          }
        });
        assert.equal(wrong, 0, `${ink.join(' ') || 'no colours'}: every cell the pixels under it`);
        await terminal.page.close();
      }

      const second = await openTerminal(false);
      const shown = await run(second, [demo()], environment, 'q');
      assert.equal(shown.status, 0);
      const shownCells = shown.cells;
      const text = shownCells.map((row) => row.map((x) => x.char).join(''));
      assert.match(text.slice(0, Rows - 1).join(''), /^[ \u2580-\u259f]+$/u,
        'block symbols only');
      assert.match(text[Rows - 1], /^Shrunk to fit/);
      // The screen is grey: every colour a cell shows is a grey.
      const colours = shownCells.slice(0, Rows - 1).flat().flatMap((x) => [x.fg, x.bg])
        .filter(Boolean);
      assert.ok(colours.length > 0 && colours.every(([r, g, b]) => r === g && g === b),
        'grey cells only');
      await second.page.close();
    }
  });
