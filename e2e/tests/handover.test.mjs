// The hand-over from the splash on a composited desktop (a compositing
// manager runs for this file): while the splash shows, the main window is
// already mapped, fully transparent and taking no clicks, and its page has
// laid out and painted; at the hand-over it turns opaque in the splash's
// place, so the person never sees a blank window. Without a compositor the
// main window stays hidden until then (startup.test.mjs).

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, test } from 'node:test';

import { startApp } from '../lib/app.mjs';
import { depth, geometry, opacity, visibleWindows, xdotool } from '../lib/xdotool.mjs';
import { waitFor } from '../lib/webdriver.mjs';

const SPLASH_MS = 3000;
let compositor;
let app;
let session;
let startedAt;

before(async () => {
  compositor = spawn('xcompmgr', [], { stdio: 'ignore' });
  // It owns the screen's compositing selection a moment after it starts.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  app = await startApp();
  ({ session, startedAt } = app);
  await session.setScriptTimeout(10000);
});

after(async () => {
  try {
    await app?.close();
  } finally {
    compositor?.kill();
  }
});

async function switchToMainPage() {
  for (const handle of await session.windowHandles()) {
    await session.switchToWindow(handle);
    if ((await session.url()).endsWith('/index.html')) return;
  }
  throw new Error('no window shows the main page');
}

test('while the splash shows, the main window is drawn unseen; the hand-over shows it as drawn', async () => {
  const [main] = await waitFor(() => visibleWindows('^Corvane Twinsweep$').then((ids) => (ids.length ? ids : null)), {
    timeout: 2000,
    what: 'the main window mapped during the splash',
  });
  assert.equal(await depth(main), 32, 'the screen is composited: the main window has an alpha channel');
  assert.equal(await opacity(main), 0);

  // Its page is visible to the engine and has drawn the first screen.
  await switchToMainPage();
  await session.execute(`
    window.__clicks = 0;
    document.addEventListener('pointerdown', () => { window.__clicks += 1; }, true);`);
  const drawn = await waitFor(
    () =>
      session.execute(`
        const painted = performance.getEntriesByType('paint').some((entry) => entry.name === 'first-contentful-paint');
        return document.visibilityState === 'visible' && painted &&
          document.body.textContent.includes('Select Import Source') && Date.now();`),
    { timeout: 2000, what: 'the main page drawn' },
  );
  // A click where the main window lies but the splash does not reaches nothing.
  const box = await geometry(main);
  await xdotool('mousemove', String(box.x + 20), String(box.y + box.height - 20), 'click', '1');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await session.execute('return window.__clicks;'), 0);
  assert.ok(drawn - startedAt < SPLASH_MS - 300, `drawn ${drawn - startedAt} ms after the start`);
  assert.ok((await visibleWindows()).length === 2, 'the splash is still up');

  // The hand-over: the splash goes, the same window turns opaque.
  await waitFor(async () => (await visibleWindows()).length === 1, { timeout: 10000, what: 'the splash to close' });
  assert.deepEqual(await visibleWindows('^Corvane Twinsweep$'), [main]);
  await waitFor(async () => (await opacity(main)) === 1, { what: 'the main window opaque' });
  const shown = await session.executeAsync(
    `const done = arguments[0]; window.__shell.call('window:is_visible', {}).then(done, (error) => done(String(error)));`,
  );
  assert.equal(shown, true);
  await xdotool('mousemove', String(box.x + 20), String(box.y + box.height - 20), 'click', '1');
  await waitFor(() => session.execute('return window.__clicks > 0;'), { what: 'the main window to take a click' });
});
