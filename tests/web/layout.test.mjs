// The screen fills the space between the heading and the controls by whole factors and stays
// sharp: each screen pixel a square block. Below 640x480 of space it shrinks to fit whole.
// The heading, the screen and the controls sit together in the middle of the window.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  axeCheck, canvasPixels, decodePng, demoSite, ScreenHeight, ScreenWidth, waitForFrame,
} from './harness.mjs';

const demo = demoSite();

// Where the page's parts are, in CSS pixels, and how the screen is drawn.
function layoutOf(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const canvas = document.getElementById('screen');
    return {
      heading: box(document.getElementById('heading')),
      canvas: box(canvas),
      controls: box(document.getElementById('controls')),
      again: box(document.getElementById('again')),
      rendering: getComputedStyle(canvas).imageRendering,
      scrolls: document.documentElement.scrollWidth > innerWidth ||
        document.documentElement.scrollHeight > innerHeight,
    };
  });
}

// The heading and the controls take well under 120 pixels of height together, so these windows
// leave room for exactly `scale` times the screen.
const windows = [
  [800, 600, 1],
  [1366, 768, 1],
  [1920, 1080, 2],
  [2400, 1900, 3],
];
for (const [width, height, scale] of windows) {
  test(`a ${width}x${height} window shows the screen at ${scale}x, sharp, centred`, async () => {
    const run = await demo.open({ viewport: { width, height } });
    await waitForFrame(run.page);
    const layout = await layoutOf(run.page);
    const { canvas } = layout;
    assert.deepEqual(
      [canvas.width, canvas.height, layout.rendering],
      [ScreenWidth * scale, ScreenHeight * scale, 'pixelated']);
    assert.equal(canvas.x, Math.floor((width - canvas.width) / 2), 'centred across');
    assert.equal(canvas.y, Math.round(canvas.y), 'on whole pixels');
    const above = canvas.y - (layout.heading.y + layout.heading.height);
    const below = layout.controls.y - (canvas.y + canvas.height);
    assert.ok(above >= 0 && above < 1 && below >= 0 && below < 1,
      `between the heading and the controls (${above}, ${below} pixels apart)`);
    const margins = [layout.heading.y, height - (layout.controls.y + layout.controls.height)];
    assert.ok(margins[0] >= 0 && margins[1] >= 0 && Math.abs(margins[0] - margins[1]) <= 1,
      `the three centred together in the window (${margins})`);
    assert.ok(!layout.scrolls);

    const screen = await canvasPixels(run.page);
    const shown = decodePng(await run.page.screenshot({ clip: canvas }));
    let blurred = 0;
    for (let y = 0; y < shown.height; ++y) {
      for (let x = 0; x < shown.width; ++x) {
        const source = (Math.floor(y / scale) * ScreenWidth + Math.floor(x / scale)) * 4;
        const target = (y * shown.width + x) * 4;
        for (let c = 0; c < 3; ++c) {
          if (shown.rgba[target + c] !== screen.rgba[source + c]) ++blurred;
        }
      }
    }
    assert.equal(blurred, 0, 'every window pixel shows its screen pixel unblended');
    await run.close();
  });
}

// Phones and small windows: the whole screen inside the window, as large as the space allows.
// A phone's pixel density does not make its screen smaller: 390 CSS pixels of width are filled.
const smallWindows = [
  [390, 844, true, 1],
  [390, 844, true, 3],
  [320, 480, false, 1],
  [600, 400, false, 2],
];
for (const [width, height, hasTouch, pixelRatio] of smallWindows) {
  test(`a ${width}x${height} window${hasTouch ? ' with touch' : ''} at ${pixelRatio} device ` +
       'pixels per pixel shows the whole screen, shrunk to fit', async () => {
    const run = await demo.open({ viewport: { width, height }, hasTouch, pixelRatio });
    await waitForFrame(run.page);
    const layout = await layoutOf(run.page);
    const { canvas } = layout;
    assert.ok(canvas.x >= 0 && canvas.y >= 0 && canvas.x + canvas.width <= width &&
              canvas.y + canvas.height <= height, `canvas ${JSON.stringify(canvas)} in the window`);
    assert.ok(canvas.y + 0.5 >= layout.heading.y + layout.heading.height, 'below the heading');
    assert.ok(canvas.y + canvas.height <= layout.controls.y + 0.5, 'above the controls');
    assert.ok(layout.controls.y + layout.controls.height <= height, 'the controls in the window');
    assert.ok(canvas.width < ScreenWidth, 'below 1x');
    assert.ok(Math.abs(canvas.width / canvas.height - ScreenWidth / ScreenHeight) < 0.01,
      'the screen\'s shape');
    // As large as fits: it meets the sides, or the heading and the controls.
    const band = layout.controls.y - (layout.heading.y + layout.heading.height);
    assert.ok(width - canvas.width < 1 || band - canvas.height < 1, 'fills the space');
    assert.ok(!layout.scrolls);
    await run.close();
  });
}

// Browser zoom (device pixels per CSS pixel) times common laptop and desktop windows: the
// largest whole factor of CSS pixels that fits, at least 1x (a 1280x720 window at 150 % gets
// 640 CSS pixels, not a third of the window). Where the factor is a whole number of device
// pixels each screen pixel is a sharp square of them; elsewhere pixels are repeated unevenly but
// never blended. The heading and the controls take well under 120 pixels, so the factor is
// known: 2x only where 960 rows fit.
const zooms = [1, 1.25, 1.5, 1.75, 2];
const laptopWindows = [[1280, 720, 1], [1366, 768, 1], [1920, 1080, 2]];
const sizeTable = [];
for (const [width, height, factor] of laptopWindows) {
  for (const zoom of zooms) {
    test(`${width}x${height} at ${zoom * 100} %: ${factor}x in CSS pixels, unblended`, async () => {
      const run = await demo.open({ viewport: { width, height }, pixelRatio: zoom });
      await waitForFrame(run.page);
      const layout = await layoutOf(run.page);
      const { canvas } = layout;
      sizeTable.push(`${zoom * 100} % × ${width}x${height} → ${canvas.width}x${canvas.height}`);
      const room = [width, height - layout.heading.height - layout.controls.height];
      assert.equal(factor, Math.floor(Math.min(room[0] / ScreenWidth, room[1] / ScreenHeight)),
        'the largest whole factor that fits');
      assert.deepEqual([canvas.width, canvas.height, layout.rendering],
        [ScreenWidth * factor, ScreenHeight * factor, 'pixelated']);
      // Layout keeps 1/64 of a CSS pixel; painting then snaps to the nearest device pixel.
      const origin = [canvas.x * zoom, canvas.y * zoom];
      for (const at of origin) assert.ok(Math.abs(at - Math.round(at)) < 0.05, `${at} whole`);
      assert.ok(!layout.scrolls);

      // The whole window, so that the canvas is found on device pixels, not on a clip's CSS ones.
      const screen = await canvasPixels(run.page);
      const window = decodePng(await run.page.screenshot());
      const step = factor * zoom;  // device pixels per screen pixel
      const shown = { width: ScreenWidth * step, height: ScreenHeight * step };
      const [left, top] = origin.map(Math.round);
      shown.rgba = new Uint8Array(shown.width * shown.height * 4);
      for (let y = 0; y < shown.height; ++y) {
        const from = ((top + y) * window.width + left) * 4;
        shown.rgba.set(window.rgba.subarray(from, from + shown.width * 4), y * shown.width * 4);
      }
      const sharp = Number.isInteger(step);
      const colourAt = (x, y) => {
        const at = (Math.min(ScreenHeight - 1, y) * ScreenWidth + Math.min(ScreenWidth - 1, x)) * 4;
        return screen.rgba.subarray(at, at + 3).join();
      };
      let wrong = 0;
      for (let y = 0; y < shown.height; ++y) {
        for (let x = 0; x < shown.width; ++x) {
          const colour = shown.rgba.subarray((y * shown.width + x) * 4, (y * shown.width + x) * 4 + 3)
            .join();
          const [sx, sy] = [Math.floor(x / step), Math.floor(y / step)];
          // Sharp: exactly its screen pixel; else its own or a neighbour's, never a blend.
          const allowed = sharp ? [colourAt(sx, sy)]
            : [colourAt(sx, sy), colourAt(sx + 1, sy), colourAt(sx, sy + 1), colourAt(sx + 1, sy + 1),
              colourAt(Math.max(0, sx - 1), sy), colourAt(sx, Math.max(0, sy - 1)),
              colourAt(Math.max(0, sx - 1), Math.max(0, sy - 1))];
          if (!allowed.includes(colour)) ++wrong;
        }
      }
      assert.equal(wrong, 0, sharp ? 'every device pixel shows its screen pixel'
        : 'no device pixel shows a blend');
      assert.deepEqual((await axeCheck(run.page)).violations, [], 'axe finds nothing');
      await run.close();
    });
  }
}

test('the size table', (t) => {
  assert.equal(sizeTable.length, zooms.length * laptopWindows.length);
  for (const row of sizeTable) t.diagnostic(row);
});
