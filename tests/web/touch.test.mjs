// Taps and long presses on the screen: a tap or click is a keystroke, a press held for 800 ms
// Ctrl-Break, so that a touch screen reaches both endings. Nothing on the page moves at the end.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { demoSite, runState, touchAt, waitForExit, waitForFrame } from './harness.mjs';

const demo = demoSite();
const LongPressMs = 800;

// Fingers through the browser's own touch input; the mouse through the usual one.
const pointers = {
  touch: touchAt,
  async mouse(page, { x, y }, holdMs) {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.waitForTimeout(holdMs);
    await page.mouse.up();
  },
};

// The boxes of everything shown around the screen, and the screen's.
function boxes(page) {
  return page.evaluate(() => Object.fromEntries(
    ['heading', 'hint', 'screen', 'controls', 'again'].map((id) => {
      const { x, y, width, height } = document.getElementById(id).getBoundingClientRect();
      return [id, { x, y, width, height }];
    })));
}

async function screenCentre(page) {
  const { screen } = await boxes(page);
  return { x: screen.x + screen.width / 2, y: screen.y + screen.height / 2 };
}

const setups = [
  ['touch at 390x844', { viewport: { width: 390, height: 844 }, hasTouch: true }, 'touch'],
  ['touch at 320x480', { viewport: { width: 320, height: 480 }, hasTouch: true }, 'touch'],
  ['the mouse at 1366x768', { viewport: { width: 1366, height: 768 } }, 'mouse'],
];
for (const [name, options, pointer] of setups) {
  test(`${name}: a tap ends the run with status 0 and nothing moves`, async () => {
    const run = await demo.open(options);
    await waitForFrame(run.page);
    const before = await boxes(run.page);
    assert.equal(await run.page.evaluate(() => document.activeElement.id), 'screen',
      'the screen has the keyboard focus');
    await pointers[pointer](run.page, await screenCentre(run.page), 50);
    assert.deepEqual(await waitForExit(run.page), { status: 0, console: 'exit status 0\n' });
    assert.deepEqual(await boxes(run.page), before);
    assert.ok(await run.page.isVisible('#again'), 'Run again shows');
    assert.deepEqual(run.errors, []);
    await run.close();
  });

  test(`${name}: a long press is Ctrl-Break, while still held`, async () => {
    const run = await demo.open(options);
    await waitForFrame(run.page);
    const centre = await screenCentre(run.page);
    const held = pointers[pointer](run.page, centre, LongPressMs + 1200);
    assert.deepEqual(await waitForExit(run.page, LongPressMs + 1000),
      { status: 255, console: '^C\nexit status 255\n' });
    await held;
    assert.deepEqual(run.errors, []);
    await run.close();
  });
}

test('a press let go before 800 ms is a keystroke, not a break', async () => {
  const run = await demo.open({ viewport: { width: 390, height: 844 }, hasTouch: true });
  await waitForFrame(run.page);
  await pointers.touch(run.page, await screenCentre(run.page), LongPressMs - 400);
  assert.deepEqual(await waitForExit(run.page), { status: 0, console: 'exit status 0\n' });
  await run.close();
});

test('a tap outside the screen is no keystroke', async () => {
  const run = await demo.open({ viewport: { width: 390, height: 844 }, hasTouch: true });
  await waitForFrame(run.page);
  const { heading } = await boxes(run.page);
  await pointers.touch(run.page, { x: heading.x + 5, y: heading.y + 5 }, 50);
  await run.page.waitForTimeout(LongPressMs + 200);
  assert.equal((await runState(run.page)).status, null, 'still waiting');
  await run.close();
});
