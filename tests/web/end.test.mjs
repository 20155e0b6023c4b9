// After the run: the hint says the demo ended, with its status, and how to start it anew; the
// focus is on "Run again". Only that button restarts: neither the key or tap that ended the run
// nor later ones on the screen do.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  axeCheck, demoSite, runState, touchAt, waitForExit, waitForFrame,
} from './harness.mjs';

const demo = demoSite();
const LongPressMs = 800;

async function touch(page, holdMs) {
  const { x, y, width, height } = await page.locator('#screen').boundingBox();
  await touchAt(page, { x: x + width / 2, y: y + height / 2 }, holdMs);
}

// The hint as a reader sees it: only the visible text, and where the focus is.
function shownHint(page) {
  return page.evaluate(() => ({
    hint: document.getElementById('hint').innerText.replace(/\s+/g, ' ').trim(),
    focus: document.activeElement.id,
  }));
}

const keyboard = { viewport: { width: 1366, height: 768 } };
const phone = { viewport: { width: 390, height: 844 }, hasTouch: true };
const endings = [
  ['a key', keyboard, (page) => page.keyboard.press('a'), 0, 'Enter runs it again'],
  ['Enter', keyboard, (page) => page.keyboard.press('Enter'), 0, 'Enter runs it again'],
  ['Space', keyboard, (page) => page.keyboard.press(' '), 0, 'Enter runs it again'],
  ['Ctrl+Pause', keyboard, (page) => page.keyboard.press('Control+Pause'), 255,
    'Enter runs it again'],
  ['a tap', phone, (page) => touch(page, 50), 0, 'tap Run again'],
  ['a long press', phone, (page) => touch(page, LongPressMs + 300), 255, 'tap Run again'],
];
for (const [name, setup, end, status, how] of endings) {
  test(`after ${name} the hint says the demo ended with status ${status}; focus on Run again`,
    async () => {
      const run = await demo.open(setup);
      await waitForFrame(run.page);
      const before = await shownHint(run.page);
      assert.match(before.hint, /^(Press any key|Tap the screen)/);
      await end(run.page);
      assert.equal((await waitForExit(run.page)).status, status);
      assert.deepEqual(await shownHint(run.page),
        { hint: `The demo ended (status ${status}) — ${how}`, focus: 'again' });
      // The key or tap that ended the run, and more on the screen, start nothing.
      await run.page.waitForTimeout(300);
      if (setup.hasTouch) await touch(run.page, 50);
      await run.page.waitForTimeout(300);
      assert.equal((await runState(run.page)).status, status, 'no new run');
      assert.deepEqual((await axeCheck(run.page)).violations, [], 'axe finds nothing');
      assert.deepEqual(run.errors, []);
      await run.close();
    });
}

for (const [name, press] of [
  ['Enter on the focused button', (page) => page.keyboard.press('Enter')],
  ['a tap on Run again', (page) => page.locator('#again').tap()],
]) {
  test(`${name} starts the demo anew`, async () => {
    const run = await demo.open(name.includes('tap') ? phone : keyboard);
    await waitForFrame(run.page);
    await run.page.keyboard.press('x');
    await waitForExit(run.page);
    await Promise.all([run.page.waitForEvent('load'), press(run.page)]);
    await waitForFrame(run.page);
    assert.deepEqual(await runState(run.page), { status: null, console: '' }, 'a new run waits');
    assert.match((await shownHint(run.page)).hint, /^(Press any key|Tap the screen)/);
    await run.close();
  });
}
