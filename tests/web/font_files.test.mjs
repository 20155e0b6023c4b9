// The font files in Chromium, as a web page sets them: two lines of the TrueType font at 15 px
// stand 20 px apart and are the very pixels `varnok52 render` draws, nothing clipped; VARNOK52 Ramp
// with its palette 0 draws the pixels of `render --colour 1001`, with palette 1 (CSS font-palette)
// those of `--colour 2001`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';

import { decodePng, firstDifference, launchChromium } from './harness.mjs';

const tool = process.env.VARNOK52_TOOL;
const Text = 'HELLO\nWORLD 0123';
// Room right of and below the picture, so that a pixel drawn outside it is seen too.
const Room = 24;

let browser;
before(async () => {
  assert.ok(tool, 'VARNOK52_TOOL is not set (run these tests through ctest)');
  browser = await launchChromium();
});
after(() => browser?.close());

function exported(format) {
  return execFileSync(tool, ['export', '--format', format]).toString('base64');
}

// What `render` draws, widened by Room of black.
function rendered(colour) {
  const picture = decodePng(execFileSync(tool, ['render', '--format', 'png', '--colour', String(colour), '--', Text]));
  const width = picture.width + Room;
  const height = picture.height + Room;
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) rgba[i * 4 + 3] = 255;
  for (let y = 0; y < picture.height; ++y) {
    rgba.set(picture.rgba.subarray(y * picture.width * 4, (y + 1) * picture.width * 4),
      y * width * 4);
  }
  return { width, height, rgba };
}

// The text set by Chromium in `format` at 15 px from the page's corner, white on black, and the
// height of its two lines.
async function setInChromium(format, css, size) {
  const page = await browser.newPage({ viewport: { width: 640, height: 200 }, deviceScaleFactor: 1 });
  try {
    await page.setContent(`<!DOCTYPE html><style>
      @font-face { font-family: Tested; src: url(data:font/ttf;base64,${exported(format)}); }
      @font-palette-values --bottom-up { font-family: Tested; base-palette: 1; }
      html, body { margin: 0; background: black; color: white; }
      #text { font: 15px Tested; line-height: normal; white-space: pre; display: inline-block; ${css} }
      </style><div id="text"></div>`);
    await page.evaluate(async (text) => {
      document.getElementById('text').textContent = text;
      await document.fonts.ready;
      if (![...document.fonts].some((face) => face.status === 'loaded')) throw new Error('no font');
    }, Text);
    const height = await page.evaluate(() => document.getElementById('text').offsetHeight);
    const shot = await page.screenshot({ clip: { x: 0, y: 0, ...size } });
    return { picture: decodePng(shot), height };
  } finally {
    await page.close();
  }
}

test('two lines of the TrueType font stand 20 px apart and are the renderer\'s pixels', async () => {
  const want = rendered(15);
  const { picture, height } = await setInChromium('ttf', '', want);
  assert.equal(height, 40, 'two lines are not 40 px high');
  assert.equal(firstDifference(picture, want), null);
});

test('VARNOK52 Ramp draws the ramps of render --colour 1001 and 2001', async () => {
  for (const [css, colour] of [['', 1001], ['font-palette: --bottom-up;', 2001]]) {
    const want = rendered(colour);
    const { picture, height } = await setInChromium('ramp-ttf', css, want);
    assert.equal(height, 40, `${css}: two lines are not 40 px high`);
    assert.equal(firstDifference(picture, want), null, `${css || 'palette 0'} unlike --colour ${colour}`);
  }
});
