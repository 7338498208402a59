// What every e2e test file sets up: the app under test, the files it works
// on, and their removal once the file's tests are done.
//
//   import { homeTrash, makeTree, useApp, waitFor } from '../lib/fixture.mjs';
//
//   const root = makeTree({ 'a/notes.txt': 'same', 'b/notes.txt': 'same', 'empty/': null });
//   const run = useApp();               // the app, started before the file's tests
//   test('...', async () => { await scanFolder(run.session, root, 'Quick Scan'); });
//
// useApp({ args, start, perTest, ready }): registers the hooks that start
//   the app (`start`, launchApp by default, which waits for the main page;
//   startApp waits for nothing, for checks on the splash) with `args` after
//   --automation, and close it at the end (the close fails on any GLib
//   critical or warning the app printed). With perTest each test gets an
//   app of its own. Returns { app, session }, filled in once the app runs.
//   What must follow the start before any test goes in `ready(run)`: the
//   file's own before() hooks start all at once, not one after another.
// makeTree(description, { prefix, under }): a fresh folder below `under`
//   (HOME by default) named `prefix` and a random suffix, holding what
//   `description` lists by path relative to it: a string or Buffer is a
//   file's content, `{ bytes, modified, accessed }` a file with its times
//   (Dates or seconds; accessed defaults to modified), `{ size }` a file of
//   that many bytes that takes no room (it reads as zeros), `{ link }` a
//   symbolic link to that target, null (or a path ending in "/") an empty
//   folder. Parent folders are made as needed.
//   Returns the folder's path; it is removed once the file's tests and
//   hooks are done.
// homeTrash: the home trash the app moves files to, below the test's HOME.
// waitFor(probe, { timeout, what }): polls until `probe` answers something
//   truthy and resolves with it; fails after `timeout` ms naming `what`.
// settled(session): resolves once the page has drawn a frame after every
//   event it has been given, so a check that nothing happened can follow.

import { mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, afterEach, before, beforeEach } from 'node:test';

import { launchApp } from './app.mjs';
import { waitFor } from './webdriver.mjs';

export { waitFor };

const home = process.env.HOME;

// g_file_trash moves to the trash below the data folder; run.sh keeps it in
// the fresh HOME of each desktop session.
export const homeTrash = join(process.env.XDG_DATA_HOME ?? join(home, '.local', 'share'), 'Trash');

export function useApp({ args = [], start = launchApp, perTest = false, ready } = {}) {
  const run = { app: undefined, session: undefined };
  (perTest ? beforeEach : before)(async () => {
    run.app = await start(args);
    run.session = run.app.session;
    await ready?.(run);
  });
  (perTest ? afterEach : after)(async () => {
    const { app } = run;
    run.app = undefined;
    run.session = undefined;
    await app?.close();
  });
  return run;
}

function writeEntry(path, entry) {
  if (entry === null || path.endsWith('/')) {
    mkdirSync(path, { recursive: true });
    return;
  }
  mkdirSync(dirname(path), { recursive: true });
  if (typeof entry === 'string' || Buffer.isBuffer(entry)) {
    writeFileSync(path, entry);
  } else if (entry.link !== undefined) {
    symlinkSync(entry.link, path);
  } else if (entry.size !== undefined) {
    writeFileSync(path, '');
    truncateSync(path, entry.size);
  } else {
    writeFileSync(path, entry.bytes);
    if (entry.modified !== undefined) utimesSync(path, entry.accessed ?? entry.modified, entry.modified);
  }
}

// Removed as the file's process ends: after every hook, so after the app
// that may still look at them has closed.
const trees = [];
process.once('exit', () => {
  for (const root of trees) rmSync(root, { recursive: true, force: true });
});

export function makeTree(description = {}, { prefix = 'e2e-', under = home } = {}) {
  const root = mkdtempSync(join(under, prefix));
  trees.push(root);
  for (const [path, entry] of Object.entries(description)) writeEntry(join(root, path), entry);
  return root;
}

// Two frames: the first callback runs before the page draws what the events
// before it changed, the second once that is drawn.
export function settled(session) {
  return session.executeAsync(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)));',
  );
}
