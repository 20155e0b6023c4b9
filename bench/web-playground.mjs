#!/usr/bin/env node
// What a keystroke in the font playground's text costs the page, beside its floor measured in the
// same page: the renderer's own draw of the same text (the wasm call alone, the quickest the page
// made for that keystroke). A keystroke's cost
// is the script time of the input event and of the frame work it leads to: the event dispatched
// (after the field's value is set, the browser's own part of typing) and, after the next
// animation frame, the page's own `varnok52-render` measures begun after it.
// Usage: node bench/web-playground.mjs [PAGE_DIR [RUNS [TEXT_BYTES]]]
//   (defaults: build/web, 100, 2048; build the page with `--target web` first)
import { serveFolder } from '../scripts/serve-web.mjs';
import { launchChromium, openDemo } from '../tests/web/harness.mjs';

const [pageDir = 'build/web', runsText = '100', bytesText = '2048'] = process.argv.slice(2);
const runs = Number(runsText);
const line = 'The quick brown fox jumps over the lazy dog\n';
const text = line.repeat(Math.ceil(Number(bytesText) / line.length)).slice(0, Number(bytesText));

const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];

const browser = await launchChromium();
// Served cross-origin isolated: only there does the browser time to a few microseconds rather
// than a tenth of a millisecond, the size of what is measured.
const { server, url } = await serveFolder(pageDir, 0, {}, {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
});
try {
  const run = await openDemo(browser, `${url}font.html`, { viewport: { width: 1366, height: 768 } });
  await run.page.waitForFunction(() => document.body.dataset.ready === 'true');
  if (!await run.page.evaluate(() => crossOriginIsolated)) throw new Error('not isolated');
  const { keystrokes, draws } = await run.page.evaluate(async ({ text, runs }) => {
    const field = document.getElementById('text');
    const nextFrame = () => new Promise((resolve) => {
      requestAnimationFrame(() => setTimeout(resolve, 0));
    });
    // The floor: each call of the renderer the page makes, timed as it is made.
    const calls = [];
    const drawn = Module._PlaygroundDraw;
    Module._PlaygroundDraw = (...values) => {
      const start = performance.now();
      const result = drawn(...values);
      calls.push(performance.now() - start);
      return result;
    };
    const keystrokes = [];
    const draws = [];
    for (let i = 0; i < runs; ++i) {
      performance.clearMeasures();
      field.value = text.slice(0, text.length - 1 - (i % 2));  // one character typed or deleted
      const start = performance.now();
      field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
      const dispatched = performance.now();
      await nextFrame();
      const frameWork = performance.getEntriesByName('varnok52-render', 'measure')
        .filter((entry) => entry.startTime >= dispatched)
        .reduce((sum, entry) => sum + entry.duration, 0);
      keystrokes.push(dispatched - start + frameWork);
      draws.push(Math.min(...calls.splice(0)));
    }
    return { keystrokes, draws };
  }, { text, runs });
  await run.close();
  const [key, draw] = [median(keystrokes), median(draws)];
  console.log(`keystroke in a ${text.length}-byte text: median ${key.toFixed(2)} ms (${runs} runs)`);
  console.log(`floor: the renderer's draw alone:   median ${draw.toFixed(2)} ms`);
  console.log(`keystroke / draw ${(key / draw).toFixed(2)}x`);
} finally {
  await browser.close();
  server.close();
}
