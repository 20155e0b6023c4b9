// The page shows the very picture the headless display produces, pixel for pixel.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasPixels, demoSite, firstDifference, headlessScreen, waitForFrame,
} from './harness.mjs';

const demo = demoSite();
let folder;

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok52-web-'));
});

after(async () => {
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

test('the waiting page shows the headless screenshot exactly, titled VARNOK52', async () => {
  const run = await demo.open();
  await waitForFrame(run.page);
  assert.equal(await run.page.title(), 'VARNOK52');
  const shown = await canvasPixels(run.page);
  assert.equal(firstDifference(shown, headlessScreen(folder)), null);
  assert.deepEqual(run.errors, []);
  await run.close();
});
