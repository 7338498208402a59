// The hand-over from the splash on a composited desktop (a compositing
// manager runs for this file): while the splash shows, the main window is
// already mapped, fully transparent and taking no clicks, and its page has
// laid out and painted; at the hand-over it turns opaque in the splash's
// place, so the person never sees a blank window. Without a compositor the
// main window stays hidden until then (startup.test.mjs).

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, test } from 'node:test';

import { startApp } from '../lib/app.mjs';
import { useApp, waitFor } from '../lib/fixture.mjs';
import { compositorRunning, depth, geometry, opacity, visibleWindows, xdotool } from '../lib/xdotool.mjs';

const SPLASH_MS = 3000;
let compositor;

// The app picks its windows' visuals as it starts: the compositor comes first.
async function startComposited() {
  compositor = spawn('xcompmgr', [], { stdio: 'ignore' });
  await waitFor(compositorRunning, { what: 'the compositor to own the screen' });
  return startApp();
}
const run = useApp({ start: startComposited, ready: ({ session }) => session.setScriptTimeout(10000) });
// Hooks after run in the order they were added: the app closes first.
after(() => compositor?.kill());

async function switchToMainPage() {
  for (const handle of await run.session.windowHandles()) {
    await run.session.switchToWindow(handle);
    if ((await run.session.url()).endsWith('/index.html')) return;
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
  await run.session.execute(`
    window.__clicks = 0;
    document.addEventListener('pointerdown', () => { window.__clicks += 1; }, true);`);
  const drawn = await waitFor(
    () =>
      run.session.execute(`
        const painted = performance.getEntriesByType('paint').some((entry) => entry.name === 'first-contentful-paint');
        return document.visibilityState === 'visible' && painted &&
          document.body.textContent.includes('Select Import Source') && Date.now();`),
    { timeout: 2000, what: 'the main page drawn' },
  );
  // A click where the main window lies but the splash does not reaches nothing.
  const box = await geometry(main);
  await xdotool('mousemove', String(box.x + 20), String(box.y + box.height - 20), 'click', '1');
  assert.ok(drawn - run.app.startedAt < SPLASH_MS - 300, `drawn ${drawn - run.app.startedAt} ms after the start`);
  assert.ok((await visibleWindows()).length === 2, 'the splash is still up');

  // The hand-over: the splash goes, the same window turns opaque.
  await waitFor(async () => (await visibleWindows()).length === 1, { timeout: 10000, what: 'the splash to close' });
  assert.deepEqual(await visibleWindows('^Corvane Twinsweep$'), [main]);
  await waitFor(async () => (await opacity(main)) === 1, { what: 'the main window opaque' });
  const shown = await run.session.executeAsync(
    `const done = arguments[0]; window.__shell.call('window:is_visible', {}).then(done, (error) => done(String(error)));`,
  );
  assert.equal(shown, true);
  await xdotool('mousemove', String(box.x + 20), String(box.y + box.height - 20), 'click', '1');
  await waitFor(() => run.session.execute('return window.__clicks > 0;'), { what: 'the main window to take a click' });
  // The clicks reach the window in the order they were made: the one while
  // the splash showed would have been counted first.
  assert.equal(await run.session.execute('return window.__clicks;'), 1, 'the click during the splash reached nothing');
});
