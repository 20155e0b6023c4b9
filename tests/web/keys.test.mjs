// The key wait in the page: which keys end it, Ctrl-Break, keys typed ahead, and the run's end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasPixels, demoSite, firstDifference, headlessScreen, runState, waitForExit, waitForFrame,
} from './harness.mjs';

const demo = demoSite();
let screen;
let folder;

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-web-'));
  screen = headlessScreen(folder);
});

after(async () => {
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// Lets the page act on what it was sent, so a wait that should still run can be seen running.
const settle = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 150)));

function isBlank(pixels) {
  return pixels.rgba.every((value) => value === 0);
}

async function expectTextModeWithStatus0(run) {
  assert.deepEqual(await waitForExit(run.page), { status: 0, console: 'exit status 0\n' });
  assert.ok(isBlank(await canvasPixels(run.page)), 'text mode clears the screen');
  assert.deepEqual(run.errors, []);
}

async function expectBreak(run) {
  assert.deepEqual(await waitForExit(run.page), { status: 255, console: '^C\nexit status 255\n' });
  assert.equal(firstDifference(await canvasPixels(run.page), screen), null,
    'the picture stays after a break');
  assert.deepEqual(run.errors, []);
}

for (const key of ['a', 'Enter', 'ArrowLeft', 'ContextMenu', 'Control+c']) {
  test(`${key} ends the wait: text mode, status 0`, async () => {
    const run = await demo.open();
    await waitForFrame(run.page);
    await run.page.keyboard.press(key);
    await expectTextModeWithStatus0(run);
    await run.close();
  });
}

const noKeystrokes = [
  ['Shift alone', (page) => page.keyboard.press('Shift')],
  ['Control, Alt or CapsLock alone', async (page) => {
    for (const key of ['Control', 'Alt', 'CapsLock']) await page.keyboard.press(key);
  }],
  ['an auto-repeated key', (page) => page.evaluate(() => {
    dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA', repeat: true }));
  })],
];
for (const [name, send] of noKeystrokes) {
  test(`${name} does not end the wait; a key after it does`, async () => {
    const run = await demo.open();
    await waitForFrame(run.page);
    await send(run.page);
    await settle(run.page);
    assert.equal((await runState(run.page)).status, null, 'still waiting');
    await run.page.keyboard.press('x');
    await expectTextModeWithStatus0(run);
    await run.close();
  });
}

test('Ctrl+Pause is Ctrl-Break: "^C", status 255, the picture left', async () => {
  const run = await demo.open();
  await waitForFrame(run.page);
  await run.page.keyboard.press('Control+Pause');
  await expectBreak(run);
  await run.close();
});

// Both arrive in one task, so the wait wakes to find both: the break came first and wins.
test('Ctrl-Break followed at once by a key wins: "^C", status 255', async () => {
  const run = await demo.open();
  await waitForFrame(run.page);
  await run.page.evaluate(() => {
    dispatchEvent(new KeyboardEvent('keydown', { key: 'Pause', code: 'Pause', ctrlKey: true }));
    dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA' }));
  });
  await expectBreak(run);
  await run.close();
});

// The program is held back (its .wasm not yet delivered) while the key goes in after page load:
// a Ctrl-Break before the program has even started is kept for the wait.
const typedAhead = [
  ['a key', 'b', expectTextModeWithStatus0],
  ['Ctrl-Break', 'Control+Pause', expectBreak],
];
for (const [name, key, expectEnd] of typedAhead) {
  test(`${name} typed before the wait counts`, async () => {
    let deliver;
    const held = new Promise((resolve) => { deliver = resolve; });
    const run = await demo.open({
      prepare: (page) => page.route('**/varnok52-demo.wasm', async (route) => {
        await held;
        await route.continue();
      }),
    });
    await run.page.keyboard.press(key);
    assert.deepEqual(await runState(run.page), { status: null, console: '' });
    assert.equal(await run.page.evaluate(() => performance.getEntriesByType('mark').length), 0,
      'no frame yet');
    deliver();
    await expectEnd(run);
    await run.close();
  });
}

test('Run again starts a new run', async () => {
  const run = await demo.open();
  await waitForFrame(run.page);
  await run.page.keyboard.press('Enter');
  await waitForExit(run.page);
  await run.page.click('#again');
  await waitForFrame(run.page);
  assert.deepEqual(await runState(run.page), { status: null, console: '' });
  await run.close();
});
