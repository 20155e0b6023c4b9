// The font playground draws what `varnok52 render` draws, downloads what it writes, keeps its
// state in the URL, and passes an accessibility check of labels and contrast.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { axeCheck, canvasPixels, decodePng, demoSite, drawn, firstDifference } from './harness.mjs';

const site = demoSite();
const tool = process.env.VARNOK52_TOOL;
let folder;

before(() => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-playground-'));
});

after(() => {
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// What render writes for these options (`scale` overridden when given), as PNG or another format.
// The page's wrap width is in pixels at scale 1, render's in pixels of the picture.
let renders = 0;
function render(options, { scale = options.scale, format = 'png' } = {}) {
  const file = path.join(folder, `render-${++renders}.${format}`);
  execFileSync(tool, ['render', '--quiet', '--colour', String(options.colour),
    '--spacing', String(options.spacing), '--line-gap', String(options.lineGap),
    '--scale', String(scale), '--palette', options.palette, '--ink', options.ink,
    '--background', options.background,
    '--width', String(options.width * scale), '--align', options.align,
    '--format', format, '-o', file, '--', options.text]);
  return fs.readFileSync(file);
}
const renderPng = (options, scale) => render(options, { scale });

function query(options) {
  return new URLSearchParams({
    text: options.text, colour: options.colour, spacing: options.spacing,
    'line-gap': options.lineGap, scale: options.scale, palette: options.palette,
    ink: options.ink, background: options.background, width: options.width, align: options.align,
  }).toString();
}

// Resolves once the address holds these options, as it does when typing pauses.
function urlHolds(page, options) {
  return page.waitForFunction((expected) => location.search === `?${expected}`, query(options));
}

async function openPlayground(search = '', viewport = { width: 1366, height: 768 }) {
  const run = await site.open({ path: `font.html${search && `?${search}`}`, viewport });
  await run.page.waitForFunction(() => document.body.dataset.ready === 'true');
  return run;
}

// The form as the page shows it, in the table's terms.
function shownOptions(page) {
  return page.evaluate(() => {
    const value = (id) => document.getElementById(id).value;
    return {
      text: value('text'), colour: Number(value('colour')), spacing: Number(value('spacing')),
      lineGap: Number(value('line-gap')), scale: Number(value('scale')), palette: value('palette'),
      ink: value('ink'), background: value('background'), width: value('width'),
      align: value('align'),
    };
  });
}

async function download(page, button, name) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  assert.equal(saved.suggestedFilename(), name);
  return fs.readFileSync(await saved.path());
}
const downloadPng = (page) => download(page, '#download-png', 'varnok52.png');

// The picture with every pixel opaque: the canvas shows a transparent background as
// transparent black, render's PNG as colour 0 (black in both palettes) with a tRNS entry.
function opaque({ width, height, rgba }) {
  return { width, height, rgba: rgba.map((value, i) => (i % 4 === 3 ? 255 : value)) };
}

function idatChunks(png) {
  let count = 0;
  for (let at = 8; at < png.length; at += 12 + png.readUInt32BE(at)) {
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') ++count;
  }
  return count;
}

const pangram = 'The quick brown fox jumps over the lazy dog 0123456789';
const plain = { ink: '#ffffff', background: 'opaque', width: '', align: 'left' };
const cases = [
  { text: 'Hello\nWorld 42', colour: 15, spacing: 1, lineGap: 5, scale: 1, palette: 'grey' },
  { text: 'Ramp down\nVARNOK52', colour: 1000, spacing: 2, lineGap: 0, scale: 3, palette: 'vga' },
  { text: 'Overlap\n\nafter an empty line', colour: 2003, spacing: -4, lineGap: 9, scale: 3,
    palette: 'grey' },
  { text: 'Grüße, ½ — ok?\ntrailing\n', colour: 5000, spacing: 1, lineGap: -3, scale: 1,
    palette: 'vga' },
  { text: 'x', colour: 200, spacing: -12, lineGap: 5, scale: 1, palette: 'grey' },
  { text: Array(12).fill(pangram).join('\n'), colour: 1001, spacing: 0, lineGap: 2, scale: 3,
    palette: 'grey' },
  { text: `${pangram}\n${pangram.toUpperCase()}`, colour: 2255, spacing: 3, lineGap: 20,
    scale: 1, palette: 'vga' },
].map((options) => ({ ...options, ...plain })).concat([
  { text: 'Amber ink\nramp', colour: 1000, spacing: 1, lineGap: 5, scale: 2, palette: 'grey',
    ink: '#ffb000', background: 'opaque', width: '', align: 'left' },
  { text: 'Glass', colour: 2000, spacing: 1, lineGap: 5, scale: 4, palette: 'grey',
    ink: '#ffffff', background: 'transparent', width: '', align: 'left' },
  // Greyscale with colour 0's grey transparent; a palette where the ink shares that grey.
  { text: 'Clear', colour: 15, spacing: 1, lineGap: 5, scale: 2, palette: 'vga',
    ink: '#ffffff', background: 'transparent', width: '', align: 'left' },
  { text: 'Unseen', colour: 15, spacing: 1, lineGap: 5, scale: 1, palette: 'grey',
    ink: '#000000', background: 'transparent', width: '', align: 'left' },
  { text: 'Both 0\n1', colour: 1004, spacing: 2, lineGap: 1, scale: 2, palette: 'vga',
    ink: '#40e0d0', background: 'transparent', width: '', align: 'centre' },
  // Wrapped: at a space, a word wider than the width broken, the text's own line ends kept;
  // aligned within the width, or within the widest line.
  { text: `${pangram}\nW${'W'.repeat(20)} end`, colour: 1001, spacing: 1, lineGap: 5, scale: 2,
    palette: 'grey', ink: '#ffffff', background: 'opaque', width: '150', align: 'left' },
  { text: `${pangram}\nshort`, colour: 15, spacing: 1, lineGap: 5, scale: 1,
    palette: 'grey', ink: '#ffffff', background: 'opaque', width: '200', align: 'centre' },
  { text: `${pangram}\nshort`, colour: 2001, spacing: 2, lineGap: 5, scale: 3,
    palette: 'vga', ink: '#ffffff', background: 'opaque', width: '', align: 'right' },
]);

// Its PNG's data spans several IDAT chunks.
const chunked = cases[5];
for (const options of cases) {
  const name = JSON.stringify(options).slice(0, 110);
  test(`as render draws and writes it: ${name}`, async () => {
    const run = await openPlayground(query(options));
    assert.deepEqual(await shownOptions(run.page), options, 'the URL sets the form');
    const shown = await canvasPixels(run.page, 'rendered');
    assert.equal(firstDifference(opaque(shown), decodePng(renderPng(options, 1))), null,
      'the canvas holds the picture at scale 1');
    const transparent = options.background === 'transparent';
    const indexZero = shown.rgba.filter((value, i) => i % 4 === 3 && value === 0).length;
    assert.equal(indexZero > 0, transparent, 'colour 0 transparent on the canvas, or not');
    const box = await run.page.locator('#rendered').boundingBox();
    assert.deepEqual([box.width, box.height], [shown.width * options.scale,
      shown.height * options.scale], 'shown at the scale');

    const expected = renderPng(options);
    const downloaded = await downloadPng(run.page);
    assert.ok(downloaded.equals(expected),
      `the PNG is render's, byte for byte (${downloaded.length} bytes, render ${expected.length})`);
    if (options === chunked) assert.ok(idatChunks(expected) > 1, 'several IDAT chunks');
    const svg = await download(run.page, '#download-svg', 'varnok52.svg');
    const expectedSvg = render(options, { format: 'svg' });
    assert.ok(svg.equals(expectedSvg),
      `the SVG is render's, byte for byte (${svg.length} bytes, render ${expectedSvg.length})`);
    assert.deepEqual(run.errors, []);
    await run.close();
  });
}

test('what is typed and chosen goes into the URL; the URL brings it back', async () => {
  const run = await openPlayground();
  await run.page.getByLabel('Text', { exact: true }).fill('Shared\nlink');
  await run.page.getByLabel('Colour code').fill('1003');
  await run.page.getByLabel('Spacing').fill('-2');
  await run.page.getByLabel('Line gap').fill('1');
  await run.page.getByLabel('Scale').fill('2');
  await run.page.getByLabel('Palette', { exact: true }).selectOption('vga');
  await run.page.getByLabel('Ink colour').fill('#00ff80');
  await run.page.getByLabel('Background').selectOption('transparent');
  await run.page.getByLabel('Wrap width').fill('60');
  await run.page.getByLabel('Alignment').selectOption('right');
  const options = { text: 'Shared\nlink', colour: 1003, spacing: -2, lineGap: 1, scale: 2,
    palette: 'vga', ink: '#00ff80', background: 'transparent', width: '60', align: 'right' };
  await urlHolds(run.page, options);
  const search = new URL(run.page.url()).search.slice(1);
  assert.deepEqual(Object.fromEntries(new URLSearchParams(search)),
    Object.fromEntries(new URLSearchParams(query(options))));
  const pixels = await canvasPixels(run.page, 'rendered');
  await run.close();

  const again = await openPlayground(search);
  assert.deepEqual(await shownOptions(again.page), options);
  assert.equal(firstDifference(await canvasPixels(again.page, 'rendered'), pixels), null);
  assert.equal(firstDifference(opaque(pixels), decodePng(renderPng(options, 1))), null);
  await again.close();
});

test('a value out of range is named, and nothing is offered until it is mended', async () => {
  const run = await openPlayground(query({ ...cases[0], scale: 17 }));
  assert.equal(await run.page.locator('#status').textContent(),
    'Scale: expected a whole number from 1 to 16');
  assert.equal(await run.page.getByLabel('Scale').getAttribute('aria-invalid'), 'true');
  for (const button of ['#download-png', '#download-svg']) {
    assert.ok(await run.page.isDisabled(button), `no ${button} to download`);
  }
  await run.page.getByLabel('Scale').fill('2');
  await drawn(run.page);
  assert.equal(await run.page.locator('#status').textContent(), '');
  assert.ok(await run.page.isEnabled('#download-png'));
  assert.ok(await run.page.isEnabled('#download-svg'));
  await run.close();
});

test('typing 200 characters: the picture keeps up, drawn once a frame at most', async (t) => {
  const run = await openPlayground(query({ ...cases[0], text: '' }));
  const text = Array(4).fill(pangram).join(' ').slice(0, 200);
  await run.page.evaluate(() => performance.clearMeasures('varnok52-render'));
  await run.page.getByLabel('Text', { exact: true }).pressSequentially(text);
  await urlHolds(run.page, { ...cases[0], text });
  const times = await run.page.evaluate(() =>
    performance.getEntriesByName('varnok52-render').map((entry) => entry.duration));
  assert.ok(times.length >= 1 && times.length <= 200, `${times.length} drawings`);
  const sorted = [...times].sort((a, b) => a - b);
  t.diagnostic(`${times.length} drawings for 200 keystrokes: median ` +
    `${sorted[sorted.length >> 1].toFixed(2)} ms, max ${sorted.at(-1).toFixed(2)} ms`);
  assert.equal(firstDifference(await canvasPixels(run.page, 'rendered'),
    decodePng(renderPng({ ...cases[0], text }, 1))), null);
  await run.close();
});

// A drawing hands the canvas only what changed since the one before: after every kind of change,
// and after changes that drew nothing or drew what could not be shown, the canvas is render's
// picture.
test('each change is drawn in place, and the canvas is render\'s picture after every one',
  async () => {
    let options = { ...cases[0] };
    const long = (first) => [first, ...Array(24).fill(pangram)].join('\n');
    const run = await openPlayground(query(options));
    const edits = [
      ['append', { text: 'Hello\nWorld 421' }],
      ['the same width, one glyph changed', { text: 'Hallo\nWorld 421' }],
      ['narrower', { text: 'Hallo\nWorld' }],
      ['a line more', { text: 'Hallo\nWorld\nagain' }],
      ['nothing changed', { text: 'Hallo\nWorld\nagain' }],
      ['every colour', { colour: 1001 }],
      ['out of range: nothing drawn', { scale: 17 }],
      ['typed while nothing is drawn', { text: 'Hallo\nWorld\nagain!' }],
      ['in range again', { scale: 1 }],
      ['colour 0 transparent', { background: 'transparent' }],
      ['deleted in the middle', { text: 'Hallo\nWrld\nagain!' }],
      ['a long text', { text: long('short') }],
      // Over the most pixels at scale 16: drawn at scale 1 but not shown.
      ['too large at its scale', { scale: 16 }],
      ['typed while too large', { text: long('shirt') }],
      ['shown again', { scale: 1 }],
    ];
    const unshown = ['out of range: nothing drawn', 'typed while nothing is drawn',
      'too large at its scale', 'typed while too large'];
    const labels = { text: 'Text', colour: 'Colour code', scale: 'Scale' };
    for (const [what, change] of edits) {
      for (const [name, value] of Object.entries(change)) {
        if (name === 'background') {
          await run.page.getByLabel('Background').selectOption(value);
        } else {
          await run.page.getByLabel(labels[name], { exact: true }).fill(String(value));
        }
      }
      options = { ...options, ...change };
      await drawn(run.page);
      if (unshown.includes(what)) {
        assert.notEqual(await run.page.locator('#status').textContent(), '', what);
        continue;
      }
      assert.equal(firstDifference(opaque(await canvasPixels(run.page, 'rendered')),
        decodePng(renderPng(options, 1))), null, what);
    }
    assert.deepEqual(run.errors, []);
    await run.close();
  });

// web/font-files.txt names every font file the page offers: each is there, as export makes it.
test('every font file listed is offered, byte for byte what export writes', async () => {
  const listed = fs.readFileSync(new URL('../../web/font-files.txt', import.meta.url), 'utf8')
    .split('\n').map((line) => line.match(/^([a-z0-9-]+) (\S+) (.+)$/)).filter(Boolean);
  assert.deepEqual(listed.map(([, format]) => format).slice(0, 5),
    ['bdf', 'pcf', 'otb', 'ttf', 'woff2'], 'every font file the build makes');
  const run = await openPlayground();
  const offered = await run.page.locator('a.font-file').evaluateAll((links) =>
    links.map((link) => [link.getAttribute('href'), link.textContent]));
  assert.deepEqual(offered, listed.map(([, , file, words]) => [file, words]));
  for (const [, format, file, words] of listed) {
    const saved = await download(run.page, `a.font-file[href="${file}"]`, file);
    const exported = execFileSync(tool, ['export', '--format', format], { maxBuffer: 1 << 26 });
    assert.ok(saved.equals(exported), `${words}: ${saved.length} bytes, export ${exported.length}`);
  }
  await run.close();
});

// Without the WOFF2 (a page built without font files) the renderer draws the headings.
for (const withheld of [false, true]) {
  test(`the headings are in the font${withheld ? ', drawn when the WOFF2 is missing,' : ''} ` +
       'and keep their text', async () => {
    assert.ok(fs.existsSync(path.join(path.dirname(tool), 'varnok52.woff2')),
      'the build makes the WOFF2');
    const run = await site.open({
      path: 'font.html',
      prepare: (page) => withheld && page.route('**/varnok52.woff2',
        (route) => route.fulfill({ status: 404 })),
    });
    await run.page.waitForFunction(() => document.body.dataset.ready === 'true');
    assert.equal(await run.page.getByRole('heading', { level: 1 }).textContent(),
      'VARNOK52 font playground');
    const shown = await run.page.evaluate(() => [...document.querySelectorAll('h1, h2')].map(
      (heading) => ({
        family: getComputedStyle(heading).fontFamily,
        loaded: [...document.fonts].some((face) => face.family === 'VARNOK52' &&
          face.status === 'loaded'),
        picture: Boolean(heading.querySelector('canvas[aria-hidden="true"]')),
      })));
    assert.equal(shown.length, 5);
    for (const heading of shown) {
      assert.deepEqual(heading, withheld
        ? { family: heading.family, loaded: false, picture: true }
        : { family: 'VARNOK52, monospace', loaded: true, picture: false });
    }
    await run.close();
  });
}

// axe-core on both pages at the sizes the other tests use, the playground also with every
// setting changed.
const axeSetups = [
  ['font.html', { viewport: { width: 1366, height: 768 } }],
  ['font.html?ink=%23ff8000&background=transparent&palette=vga',
    { viewport: { width: 1280, height: 720 }, pixelRatio: 1.5 }],
  ['font.html', { viewport: { width: 390, height: 844 }, hasTouch: true, pixelRatio: 3 }],
  ['', { viewport: { width: 1366, height: 768 } }],
  ['', { viewport: { width: 390, height: 844 }, hasTouch: true, pixelRatio: 3 }],
];
for (const [page, options] of axeSetups) {
  const { width, height } = options.viewport;
  test(`axe finds nothing on /${page} at ${width}x${height}@${options.pixelRatio ?? 1}`,
    async () => {
      const run = await site.open({ path: page, ...options });
      await run.page.waitForFunction(() => document.body.dataset.ready === 'true' ||
        performance.getEntriesByName('varnok52-first-frame').length > 0);
      const { violations, passes } = await axeCheck(run.page);
      assert.deepEqual(violations, []);
      assert.ok(passes.includes('color-contrast'), 'contrast was checked');
      if (page) {
        assert.ok(passes.includes('label'), 'labels were checked');
        assert.equal(await run.page.getByRole('img', { name: 'Rendered text' }).count(), 1);
      }
      await run.close();
    });
}
