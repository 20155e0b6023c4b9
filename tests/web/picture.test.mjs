// The page shows the very picture the headless display produces, pixel for pixel, and fetches
// its program once.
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

// As served here (application/wasm), and by a server that does not know .wasm: the page then
// compiles the program from its bytes.
const asServedHere = 'application/wasm';
for (const wasmType of [asServedHere, 'application/octet-stream']) {
  test(`the waiting page shows the headless screenshot exactly (wasm as ${wasmType})`, async () => {
    const run = await demo.open({
      prepare: (page) => wasmType !== asServedHere && page.route('**/*.wasm', async (route) => {
        const response = await route.fetch();
        const headers = { ...response.headers(), 'content-type': wasmType };
        await route.fulfill({ response, headers });
      }),
    });
    await waitForFrame(run.page);
    assert.equal(await run.page.title(), 'VARNOK52');
    const shown = await canvasPixels(run.page);
    assert.equal(firstDifference(shown, headlessScreen(folder)), null);
    assert.deepEqual(run.errors, []);
    await run.close();
  });
}

// Each page fetches its program's WebAssembly once, through the preload that starts it early.
for (const [page, file] of [['', 'varnok52-demo.wasm'], ['font.html', 'varnok52-font.wasm']]) {
  test(`/${page} fetches ${file} once, preloaded`, async () => {
    const run = await demo.open({ path: page });
    await run.page.waitForFunction(() => document.body.dataset.ready === 'true' ||
      performance.getEntriesByName('varnok52-first-frame').length > 0);
    const fetched = await run.page.evaluate((name) => performance.getEntriesByType('resource')
      .filter((entry) => entry.name.endsWith(`/${name}`)).map((entry) => entry.initiatorType),
    file);
    assert.deepEqual(fetched, ['link']);
    assert.deepEqual(run.errors, []);
    await run.close();
  });
}
