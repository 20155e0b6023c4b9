// A page without a canvas: InitGraph fails and the library's guard ends the run.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { demoSite, waitForExit } from './harness.mjs';

const demo = demoSite();

test('no canvas: the guard message on the console line, status 1', async () => {
  const run = await demo.open({
    prepare: (page) => page.route(demo.url, async (route) => {
      const response = await route.fetch();
      const html = (await response.text()).replace(/<canvas[^>]*><\/canvas>/, '');
      assert.doesNotMatch(html, /<canvas/);
      await route.fulfill({ response, body: html });
    }),
  });
  assert.deepEqual(await waitForExit(run.page), {
    status: 1,
    console: 'varnok52-demo: no display: the page has no canvas\n' +
      'BGI Error: Graphics not initialized (use InitGraph)\nexit status 1\n',
  });
  assert.deepEqual(run.errors, []);
  await run.close();
});
