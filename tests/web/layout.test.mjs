// The screen fills the space between the heading and the controls by whole factors and stays
// sharp: each screen pixel a square block. Below 640x480 of space it shrinks to fit whole.
// The heading, the screen and the controls sit together in the middle of the window.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  canvasPixels, decodePng, demoSite, ScreenHeight, ScreenWidth, waitForFrame,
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
