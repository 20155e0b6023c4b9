// The playground as a font specimen: its own words for a text too large, the default picture
// on a phone, the link to what is shown and the glyph grid, each drawn by the renderer as
// `varnok52 render` draws; the tester and the waterfall set by the browser in the web font, the
// @font-face rules offered, what the font says about itself.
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
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-showcase-'));
});

after(() => {
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

const defaultText = 'VARNOK52\nThe quick brown fox\njumps over the lazy dog';

// render's PNG at scale 1 with the page's default options but those given, decoded.
let renders = 0;
function rendered(text, extra = []) {
  const file = path.join(folder, `render-${++renders}.png`);
  execFileSync(tool, ['render', '--quiet', ...extra, '-o', file, '--', text]);
  return decodePng(fs.readFileSync(file));
}

async function openPlayground(search = '', options = {}) {
  const run = await site.open({ path: `font.html${search && `?${search}`}`,
    viewport: { width: 1366, height: 768 }, ...options });
  await run.page.waitForFunction(() => document.body.dataset.ready === 'true');
  return run;
}

const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, pixelRatio: 3 };

// The need is the text's own: W is 18 pixels wide and 1 of spacing follows each glyph.
const tooLarge = [
  ['2,000 Ws', { text: 'W'.repeat(2000) },
    'The text is too wide: it needs 38,000 × 15 pixels, and a picture can be at most ' +
    '8,192 pixels wide and 8,192 tall.'],
  ['600 lines', { text: 'I\n'.repeat(600) },
    'The text is too tall: it needs 5 × 12,015 pixels, and a picture can be at most ' +
    '8,192 pixels wide and 8,192 tall.'],
  ['three lines of 400 Ws at scale 16', { text: Array(3).fill('W'.repeat(400)).join('\n'),
    scale: '16' },
  'At scale 16 the picture would be 121,600 × 880 pixels, more in all than 8,192 × 8,192: ' +
    'scale 12 is the largest that fits.'],
];
for (const [name, settings, message] of tooLarge) {
  test(`${name}: the page says what the text needs, in its own words`, async () => {
    const run = await openPlayground(new URLSearchParams(settings).toString());
    await run.page.locator('#glyphs canvas').first().evaluate((image) => { image.id = 'glyph-a'; });
    const shown = await run.page.locator('#status').textContent();
    assert.equal(shown, message);
    assert.doesNotMatch(shown, /--|size/, 'no command-line option');
    assert.ok(await run.page.isDisabled('#download-png'));
    assert.ok(await run.page.isDisabled('#download-svg'));
    assert.equal(firstDifference(await canvasPixels(run.page, 'glyph-a'), rendered('A',
      ['--spacing', '0'])), null, 'the glyphs are shown all the same');
    assert.deepEqual(run.errors, []);
    await run.close();
  });
}

test('the message follows the text as it is typed, and goes when it fits', async () => {
  const run = await openPlayground();
  const field = run.page.getByLabel('Text', { exact: true });
  const status = async () => {
    await drawn(run.page);
    return run.page.locator('#status').textContent();
  };
  await field.fill('W'.repeat(431));  // 8,189 pixels wide
  assert.equal(await status(), '');
  await field.fill('W'.repeat(431 * 2));
  assert.match(await status(), /needs 16,378 × 15 pixels/);
  await field.fill('W');
  assert.equal(await status(), '');
  await run.close();
});

// Where the page's parts are, in CSS pixels.
function boxes(page) {
  return page.evaluate(() => Object.fromEntries(['text-help', 'picture', 'rendered'].map((id) => {
    const { x, y, width, height } = document.getElementById(id).getBoundingClientRect();
    return [id, { x, y, width, height, right: x + width, bottom: y + height }];
  })));
}

test('on a phone the default picture fits the width, right under the text', async () => {
  const run = await openPlayground('', phone);
  const box = await boxes(run.page);
  assert.ok(box.rendered.x >= 0 && box.rendered.right <= box.picture.right &&
    box.picture.right <= 390, `the picture ${JSON.stringify(box.rendered)} across the screen`);
  const gap = box.picture.y - box['text-help'].bottom;
  assert.ok(gap >= 0 && gap <= 16, `no empty gap above the picture (${gap} pixels)`);
  assert.ok(await run.page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
    'nothing wider than the screen');
  const scale = Number(await run.page.getByLabel('Scale').inputValue());
  assert.ok(scale >= 1 && scale < 3, `a smaller scale shown (${scale})`);
  assert.equal(box.rendered.width, rendered(defaultText).width * scale);
  assert.equal(new URL(run.page.url()).searchParams.has('scale'), false,
    'the URL holds no scale the user did not set');
  await run.close();
});

test('a scale the user set stays, on a phone too, and the picture scrolls in its box', async () => {
  const run = await openPlayground('scale=3', phone);
  assert.equal(await run.page.getByLabel('Scale').inputValue(), '3');
  assert.equal(new URL(run.page.url()).searchParams.get('scale'), '3');
  const box = await boxes(run.page);
  assert.equal(box.rendered.width, rendered(defaultText).width * 3);
  assert.ok(await run.page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
    'the page itself does not scroll sideways');
  await run.close();
});

test('on a laptop the default scale is 3', async () => {
  const run = await openPlayground('', { viewport: { width: 1280, height: 720 }, pixelRatio: 1.5 });
  assert.equal(await run.page.getByLabel('Scale').inputValue(), '3');
  await run.close();
});

test('Copy link says so, and the link opens the same picture', async () => {
  const run = await openPlayground('', {
    prepare: (page) => page.context().grantPermissions(['clipboard-read', 'clipboard-write']),
  });
  await run.page.getByLabel('Text', { exact: true }).fill('Link\nto 42');
  await run.page.getByLabel('Ink colour').fill('#ff4000');
  await run.page.getByLabel('Background').selectOption('transparent');
  await run.page.getByLabel('Scale').fill('2');
  assert.equal(await run.page.locator('#link-note').textContent(),
    'The link holds the text and every setting you changed.');
  await run.page.getByRole('button', { name: 'Copy link' }).click();
  await run.page.locator('#copied', { hasText: 'Link copied' }).waitFor();
  const link = await run.page.evaluate(() => navigator.clipboard.readText());
  assert.equal(link, run.page.url());
  const pixels = await canvasPixels(run.page, 'rendered');
  const form = await run.page.locator('#options').evaluate((element) =>
    Object.fromEntries(new FormData(element)));
  await run.close();

  const again = await site.open({ path: link.slice(site.url.length) });
  await again.page.waitForFunction(() => document.body.dataset.ready === 'true');
  assert.equal(firstDifference(await canvasPixels(again.page, 'rendered'), pixels), null);
  assert.deepEqual(await again.page.locator('#options').evaluate((element) =>
    Object.fromEntries(new FormData(element))), form);
  await again.close();
});

test('a text over 4 KB stays out of the link, and the note says so', async () => {
  const run = await openPlayground();
  // Pasted: one change each (typing each line would redraw on each).
  const paste = (text) => run.page.locator('#text').evaluate((field, value) => {
    field.value = value;
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
  }, text);
  // The address is written once typing pauses.
  const linked = (name) => run.page.waitForFunction((field) =>
    new URLSearchParams(location.search).has(field), name).then(() =>
    new URL(run.page.url()).searchParams);
  const long = Array(100).fill('The quick brown fox jumps').join('\n');  // 2,599 bytes
  await paste(long);
  assert.equal((await linked('text')).get('text'), long);
  await paste(`${long}\n${long}`);
  await run.page.getByLabel('Spacing').fill('2');
  const query = await linked('spacing');
  assert.deepEqual([query.has('text'), query.get('spacing')], [false, '2']);
  assert.equal(await run.page.locator('#link-note').textContent(),
    'The text is over 4 KB, too long for a link: the link holds the other settings, not ' +
    'the text.');
  await run.close();
});

// Every glyph: the 26 letters (either case) and 10 digits, each with its code points, drawn
// as render draws that character alone without spacing, shown three times as large.
test('the glyph grid shows every glyph with its code points, as render draws it', async () => {
  const run = await openPlayground('colour=1003&palette=vga&ink=%2300c0ff');
  const cells = await run.page.locator('#glyphs li').evaluateAll((items) => items.map((item) => ({
    name: item.querySelector('.glyph-name').textContent,
    points: item.querySelector('.code-points').textContent,
  })));
  const letters = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'];
  assert.deepEqual(cells, [
    ...letters.map((letter) => ({
      name: `${letter} ${letter.toLowerCase()}`,
      points: `U+00${letter.charCodeAt(0).toString(16).toUpperCase()} ` +
        `U+00${letter.toLowerCase().charCodeAt(0).toString(16).toUpperCase()}`,
    })),
    ...[...'0123456789'].map((digit) => ({ name: digit, points: `U+003${digit}` })),
  ]);
  const images = await run.page.locator('#glyphs canvas').all();
  assert.equal(images.length, 36);
  for (const [i, image] of images.entries()) {
    const character = cells[i].name[0];
    const id = `glyph-${i}`;
    await image.evaluate((element, name) => { element.id = name; }, id);
    const expected = rendered(character, ['--spacing', '0', '--colour', '1003', '--palette', 'vga',
      '--ink', '#00c0ff']);
    assert.equal(firstDifference(await canvasPixels(run.page, id), expected), null, character);
    const box = await image.boundingBox();
    assert.deepEqual([box.width, box.height], [expected.width * 3, expected.height * 3]);
  }
  await run.close();
});

// The ink of a picture as rows of '#' and '.', cropped to the lit pixels: a screenshot of text
// the browser set and render's picture compare whatever lies around them.
function ink({ width, height, rgba }) {
  const lit = (x, y) => rgba[(y * width + x) * 4] > 127;
  const xs = [];
  const ys = [];
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (lit(x, y)) {
        xs.push(x);
        ys.push(y);
      }
    }
  }
  const rows = [];
  for (let y = Math.min(...ys); y <= Math.max(...ys); ++y) {
    let row = '';
    for (let x = Math.min(...xs); x <= Math.max(...xs); ++x) row += lit(x, y) ? '#' : '.';
    rows.push(row);
  }
  return rows.join('\n');
}

// The colours of a picture's lit pixels, row by row, cropped to them.
function colours({ width, height, rgba }) {
  const lit = (x, y) => rgba[(y * width + x) * 4] + rgba[(y * width + x) * 4 + 1] +
    rgba[(y * width + x) * 4 + 2] > 0;
  let [left, top, right, bottom] = [width, height, -1, -1];
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (lit(x, y)) [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y),
        Math.max(right, x), Math.max(bottom, y)];
    }
  }
  const rows = [];
  for (let y = top; y <= bottom; ++y) {
    const row = [];
    for (let x = left; x <= right; ++x) row.push(rgba.subarray((y * width + x) * 4, (y * width + x) * 4 + 3).join(','));
    rows.push(row.join(' '));
  }
  return rows.join('\n');
}

// At 15 and 30 px the browser's glyphs are render's pixels, one or two device pixels each.
test('the tester and the waterfall set the typed text in the font loaded from the WOFF2',
  async () => {
    const text = 'Waterfall 1234';
    const run = await openPlayground(new URLSearchParams({ text }).toString());
    await run.page.locator('#specimen').scrollIntoViewIfNeeded();
    await drawn(run.page);
    const lines = await run.page.locator('#waterfall .set-text').evaluateAll((elements) =>
      elements.map((element) => [element.textContent, getComputedStyle(element).fontFamily,
        getComputedStyle(element).fontSize]));
    assert.deepEqual(lines, ['15px', '30px', '45px', '60px'].map((size) =>
      [text, 'VARNOK52', size]));
    const fetched = await run.page.evaluate(() => performance.getEntriesByType('resource')
      .filter((entry) => entry.initiatorType === 'css').map((entry) => new URL(entry.name).pathname));
    assert.deepEqual(fetched, ['/varnok52.woff2', '/varnok52-ramp.woff2'], 'the fonts are the WOFF2s');
    const falls = run.page.locator('#waterfall .set-text');
    for (const [i, scale] of [[0, 1], [1, 2]]) {
      assert.equal(ink(decodePng(await falls.nth(i).screenshot())),
        ink(rendered(text, ['--scale', String(scale)])), `${15 * scale} px`);
    }
    await run.page.getByLabel('Size in pixels').fill('45');
    assert.equal(ink(decodePng(await run.page.locator('#tester').screenshot())),
      ink(rendered(text, ['--scale', '3'])), 'the tester at 45 px');
    assert.deepEqual(run.errors, []);
    await run.close();
  });

// The colour font's palettes are the demo's ramps: at 15 px each sets render's colours.
test('the tester sets VARNOK52 Ramp in the palette chosen', async () => {
  const text = 'RAMP 52';
  const run = await openPlayground(new URLSearchParams({ text }).toString());
  await run.page.locator('#specimen').scrollIntoViewIfNeeded();
  await run.page.getByLabel('Font', { exact: true }).selectOption('VARNOK52 Ramp');
  await run.page.getByLabel('Size in pixels').fill('15');
  for (const [palette, colour] of [['0', '1001'], ['1', '2001']]) {
    await run.page.getByLabel('Colour font palette').selectOption(palette);
    await drawn(run.page);
    assert.ok(colours(decodePng(await run.page.locator('#tester').screenshot())) ===
      colours(rendered(text, ['--colour', colour])), `palette ${palette}: render's colours`);
  }
  await run.close();
});

// Each rule, copied into a page of its own beside the font file, makes the browser load it.
test('each @font-face rule offered is one that loads its font', async () => {
  const run = await openPlayground();
  const rules = await run.page.locator('#snippets code').allTextContents();
  await run.close();
  assert.ok(rules.length >= 1, 'a rule for the WOFF2');
  for (const css of rules) {
    const family = css.match(/font-family: "([^"]+)"/)[1];
    const page = await site.open({
      path: 'own-page.html',
      prepare: (own) => own.route('**/own-page.html', (route) => route.fulfill({
        contentType: 'text/html',
        body: `<!doctype html><title>own</title><style>${css}</style>` +
          `<p style="font: 15px '${family}'">HELLO</p>`,
      })),
    });
    const found = await page.page.evaluate(async (name) => {
      const [sheet] = document.styleSheets;
      const faces = [...sheet.cssRules].filter((rule) => rule instanceof CSSFontFaceRule);
      const loaded = await document.fonts.load(`15px "${name}"`);
      return { faces: faces.length, loaded: loaded.map((face) => [face.family, face.status]) };
    }, family);
    assert.deepEqual(found, { faces: 1, loaded: [[family, 'loaded']] }, css);
    await page.close();
  }
});

test('the family, version, metrics and licence are on the page, as the font states them',
  async () => {
    const run = await openPlayground();
    const facts = await run.page.locator('#font-facts').evaluate((list) => Object.fromEntries(
      [...list.querySelectorAll('dt')].map((term) => [term.textContent,
        term.nextElementSibling.textContent])));
    const ttf = path.join(folder, 'font.ttf');
    execFileSync(tool, ['export', '--format', 'ttf', '-o', ttf]);
    const python = process.env.VARNOK52_PYTHON;
    const [family, version, upem, ascender, descender, gap] = execFileSync(python, ['-c',
      'import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); ' +
      'h = f["hhea"]; print(f["name"].getDebugName(1), f["name"].getDebugName(5), ' +
      'f["head"].unitsPerEm, h.ascent, h.descent, h.lineGap, sep="\\n")', ttf],
    { encoding: 'utf8' }).trim().split('\n');
    assert.equal(facts.Family, family);
    assert.equal(facts.Version, version);
    assert.match(facts.Metrics, new RegExp(`^${upem} units per em, .*ascender ${ascender}, ` +
      `descender ${descender}, line gap ${gap}`));
    assert.match(facts.Licence, /MIT/);
    assert.match(await run.page.locator('#licence-text').textContent(), /^MIT License/);
    await run.close();
  });

test('axe finds nothing with a message, a confirmation and a long text\'s note', async () => {
  const run = await openPlayground(new URLSearchParams({ text: 'W'.repeat(5000) }).toString(), {
    ...phone,
    prepare: (page) => page.context().grantPermissions(['clipboard-read', 'clipboard-write']),
  });
  await run.page.getByRole('button', { name: 'Copy link' }).click();
  await run.page.locator('#copied', { hasText: 'Link copied' }).waitFor();
  const { violations } = await axeCheck(run.page);
  assert.deepEqual(violations, []);
  await run.close();
});

test('a 2 MB paste keeps the first 65,536 characters, and the page says so', async () => {
  const run = await openPlayground('', {
    prepare: (page) => page.context().grantPermissions(['clipboard-read', 'clipboard-write']),
  });
  const line = 'The quick brown fox jumps over the lazy dog\n';
  const big = line.repeat(Math.ceil(2e6 / line.length)).slice(0, 2e6);
  await run.page.evaluate((text) => navigator.clipboard.writeText(text), big);
  await run.page.locator('#text').focus();
  await run.page.keyboard.press('Control+A');
  await run.page.keyboard.press('Control+V');
  await drawn(run.page);
  assert.equal(await run.page.locator('#text').inputValue(), big.slice(0, 65536));
  assert.equal(await run.page.locator('#notes').textContent(),
    'The text keeps its first 65,536 characters; the rest was left out.');
  assert.match(await run.page.locator('#status').textContent(), /^The text is too tall/);
  assert.deepEqual(run.errors, []);
  await run.close();
});
