// The screen fills the window by whole factors and stays sharp: each screen pixel a square block.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  canvasPixels, decodePng, demoSite, ScreenHeight, ScreenWidth, waitForFrame,
} from './harness.mjs';

const demo = demoSite();

const windows = [
  [1300, 1000, 2],
  [640, 480, 1],
  [1000, 700, 1],
  [1920, 1440, 3],
];
for (const [width, height, scale] of windows) {
  test(`a ${width}x${height} window shows the screen at ${scale}x, sharp`, async () => {
    const run = await demo.open({ viewport: { width, height } });
    await waitForFrame(run.page);
    const box = await run.page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const { x, y, width: w, height: h } = canvas.getBoundingClientRect();
      return { x, y, width: w, height: h, rendering: getComputedStyle(canvas).imageRendering };
    });
    assert.deepEqual(box, {
      x: Math.floor((width - ScreenWidth * scale) / 2),
      y: Math.floor((height - ScreenHeight * scale) / 2),
      width: ScreenWidth * scale,
      height: ScreenHeight * scale,
      rendering: 'pixelated',
    });

    const screen = await canvasPixels(run.page);
    const shown = decodePng(await run.page.screenshot({ clip: box }));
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
