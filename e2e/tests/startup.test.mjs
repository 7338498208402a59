// Start-up: the splash shows alone, its page can call no shell service and no
// backend command, and after about 3 s the frameless 800 x 600 main window
// replaces it.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { startApp, waitForMainPage } from '../lib/app.mjs';
import { useApp, waitFor } from '../lib/fixture.mjs';
import { depth, geometry, isFrameless, screenSize, visibleWindows, windowName } from '../lib/xdotool.mjs';

// The windows the X server shows first, each with its name, geometry, frame
// and depth, read as soon as any shows. The splash lives for 3 seconds from
// the app's start, and on a busy machine opening the WebDriver session can
// take most of them: the watch runs beside it, from before the app starts.
async function firstShown() {
  const ids = await waitFor(
    async () => {
      const visible = await visibleWindows();
      return visible.length > 0 ? visible : null;
    },
    { timeout: 60000, what: 'a first window' },
  );
  return Promise.all(
    ids.map(async (id) => ({
      name: await windowName(id),
      ...(await geometry(id)),
      frameless: await isFrameless(id),
      depth: await depth(id),
    })),
  );
}

let firstWindows;
// No waiting for pages here: the splash lives for 3 seconds only.
const run = useApp({
  start: (args) => {
    firstWindows = firstShown();
    // Awaited by the first test; a failure before then is not left unhandled.
    firstWindows.catch(() => {});
    return startApp(args);
  },
  ready: ({ session }) => session.setScriptTimeout(10000),
});

async function switchToPage(suffix) {
  for (const handle of await run.session.windowHandles()) {
    await run.session.switchToWindow(handle);
    if ((await run.session.url()).endsWith(suffix)) return handle;
  }
  throw new Error(`no window shows ${suffix}`);
}

test('at first only the splash is visible, 400 x 225 without a frame', async () => {
  const visible = await firstWindows;
  assert.equal(visible.length, 1, `visible: ${JSON.stringify(visible)}`);
  const [splash] = visible;
  assert.notEqual(splash.name, 'Corvane Twinsweep');
  assert.deepEqual({ width: splash.width, height: splash.height }, { width: 400, height: 225 });
  assert.equal(splash.frameless, true);
  // No compositor here: an alpha channel would show as black, so the splash is opaque.
  assert.equal(splash.depth, 24);
});

test('the splash page can call no shell service and invoke no backend command', async () => {
  await switchToPage('/splash.html');
  await waitFor(() => run.session.execute('return !!window.__shell;'), { what: 'the splash bootstrap' });
  const answers = await run.session.executeAsync(`
    const done = arguments[0];
    const calls = [
      ['path:join', { parts: ['a', 'b'] }],
      ['window:close', {}],
      ['window:set_size', { width: 10, height: 10 }],
      ['dialog:open', {}],
      ['fs:mkdir', { path: '/tmp/never', recursive: true }],
      ['event:listen', { event: 'action-progress' }],
    ];
    Promise.all(calls.map(([operation, args]) =>
      window.__shell.call(operation, args).then(() => 'allowed', (error) => String(error))))
      .then(async (results) => {
        const home = await window.__shell.invoke('get_home_dir', {}).result.then(
          (value) => 'ok ' + typeof value, (error) => 'refused ' + error);
        done({ results, home });
      });`);
  for (const result of answers.results) {
    assert.match(result, /^permission denied: `[a-z_]+:[a-z_]+` is not allowed in window `splash`$/);
  }
  assert.equal(answers.home, 'refused permission denied: `get_home_dir` is not allowed in window `splash`');
});

test('the splash cancels the context menu (its inline script runs under the policy)', async () => {
  await switchToPage('/splash.html');
  const prevented = await run.session.execute(`
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;`);
  assert.equal(prevented, true);
});

async function windowNames(ids) {
  return Promise.all(ids.map((id) => windowName(id)));
}

test('about 3 s after start the main window replaces the splash: 800 x 600, centred, frameless', async () => {
  const [main] = await waitFor(
    async () => {
      const visible = await visibleWindows();
      const names = await windowNames(visible);
      return names.length === 1 && names[0] === 'Corvane Twinsweep' ? visible : null;
    },
    { timeout: 15000, what: 'the main window alone' },
  );
  assert.ok(Date.now() - run.app.startedAt >= 2500, 'the main window came too early');
  const box = await geometry(main);
  assert.deepEqual({ width: box.width, height: box.height }, { width: 800, height: 600 });
  const screen = await screenSize();
  assert.equal(box.x, Math.floor((screen.width - 800) / 2));
  assert.equal(box.y, Math.floor((screen.height - 600) / 2));
  assert.equal(await isFrameless(main), true);

  const handles = await waitFor(async () => {
    const list = await run.session.windowHandles();
    return list.length === 1 ? list : null;
  }, { timeout: 30000, what: 'the splash page to go away' });
  await run.session.switchToWindow(handles[0]);
  assert.match(await run.session.url(), /\/index\.html$/);
});

test('the page sizes and centres its window; the queries tell the window state', async () => {
  // The page places its window itself once loaded; a size set before that
  // would be undone.
  await waitForMainPage(run.session);
  const answers = await run.session.executeAsync(`
    const done = arguments[0];
    const call = (operation, args = {}) => window.__shell.call(operation, args);
    (async () => {
      await call('window:set_size', { width: 1000, height: 700 });
      await call('window:center');
      await call('window:set_min_size', { size: { width: 800, height: 600 } });
      await call('window:set_max_size', { size: null });
      const bad = await call('window:set_size', { width: 1000 }).catch((error) => String(error));
      done({
        bad,
        title: await call('window:title'),
        visible: await call('window:is_visible'),
        decorated: await call('window:is_decorated'),
        maximized: await call('window:is_maximized'),
      });
    })().catch((error) => done(String(error)));`);
  assert.deepEqual(answers, {
    bad: 'invalid args for `window:set_size`: missing key `height`',
    title: 'Corvane Twinsweep',
    visible: true,
    decorated: false,
    maximized: false,
  });
  const [main] = await visibleWindows('^Corvane Twinsweep$');
  const screen = await screenSize();
  await waitFor(async () => (await geometry(main)).width === 1000, { timeout: 30000, what: 'the resize' });
  assert.deepEqual(await geometry(main), {
    x: Math.floor((screen.width - 1000) / 2),
    y: Math.floor((screen.height - 700) / 2),
    width: 1000,
    height: 700,
  });
});
