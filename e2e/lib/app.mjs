// The application under test: one WebDriver session per test file, on the
// binary named by TWINSWEEP_BIN (e2e/run.sh sets it from BUILD_DIR).

import { assertNoGlibProblems } from './glib-log.mjs';
import { Session, startDriver, waitFor } from './webdriver.mjs';

export const binary = process.env.TWINSWEEP_BIN ?? 'build/src/host/twinsweep';

// Starts the app under automation, with `args` after --automation (folders
// to open), and waits for no page: the session's window is the main window,
// hidden while the splash shows (3 seconds).
export async function startApp(args = []) {
  const driver = await startDriver();
  const startedAt = Date.now();
  let session;
  try {
    session = await Session.start(driver, binary, ['--automation', ...args]);
  } catch (error) {
    await driver.stop();
    throw new Error(`cannot start ${binary}: ${error.message}\n${driver.stderr()}`);
  }
  return {
    driver,
    session,
    startedAt,
    // Ends the app; fails when it printed a GLib critical or warning. The app
    // prints nothing in normal use, so whatever it did print is shown: after
    // a test that lost its session, it is the app's last word.
    async close() {
      await session.delete();
      await driver.stop();
      const output = driver.appOutput().trim();
      if (output !== '') console.log(`the app printed:\n${output}`);
      assertNoGlibProblems(output);
    },
  };
}

// Waits until the main page has loaded and placed its window (size, limits,
// place): a size or place a test gives the window before that is undone by
// the page's own steps. A slow machine makes this slow, not wrong, hence the
// long wait.
export function waitForMainPage(session) {
  return waitFor(
    () =>
      session.execute(
        'return document.readyState === "complete" && !!window.__shell && document.documentElement.dataset.windowPlaced !== undefined;',
      ),
    { timeout: 60000, what: 'the main page to load and place its window' },
  );
}

// Starts the app and waits for the main page.
export async function launchApp(args = []) {
  const app = await startApp(args);
  await app.session.setScriptTimeout(30000);
  await waitForMainPage(app.session);
  return app;
}

// Calls a backend command from the page; resolves with
// { ok: true, value } or { ok: false, error } as the page saw it.
export function invokeFromPage(session, name, args) {
  return session.executeAsync(
    `const [name, args, done] = arguments;
     window.__shell.invoke(name, args).result.then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: String(error) }));`,
    name,
    args,
  );
}

// Calls one of the shell's own services from the page, same answer shape.
export function callFromPage(session, operation, args = {}) {
  return session.executeAsync(
    `const [operation, args, done] = arguments;
     window.__shell.call(operation, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: String(error) }));`,
    operation,
    args,
  );
}
