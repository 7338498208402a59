// The native folder dialog used as people use it: keys pressed and let go
// at once, Ctrl+L for the location entry, a name completed with Tab, hidden
// files shown and hidden again, a round cancelled, then folder after folder
// typed after a quick "/" and opened. Such a key makes GTK show the location
// entry and give it the focus before the entry is realised; the keys that
// follow (the key's own release first) must still reach it, or GTK drops
// them with a critical. Any GLib critical or warning fails the test.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { glibProblems } from '../lib/glib-log.mjs';
import { clickButton, waitForMainWindow } from '../lib/ui.mjs';
import { dialogWindows, focus, key, type, visibleWindows } from '../lib/xdotool.mjs';

const ROUNDS = 6;
const folders = Array.from({ length: ROUNDS }, (_, round) => [`folder-${round}/`, null]);
const root = makeTree(Object.fromEntries([...folders, ['.hidden-one/', null]]), { prefix: 'chooser-' });
const run = useApp();

async function openFolderDialog() {
  await clickButton(run.session, /^(Browse Folder|\+ Add Folders)$/);
  const [dialog] = await waitFor(async () => {
    const ids = await dialogWindows();
    return ids.length ? ids : null;
  }, { what: 'the folder dialog' });
  await focus(dialog);
  return dialog;
}

const dialogClosed = (dialog, what) =>
  waitFor(async () => !(await visibleWindows()).includes(dialog), { timeout: 5000, what: `the dialog to close ${what}` });

const listed = () =>
  run.session.execute('return [...document.querySelectorAll(".import-row")].map((row) => row.textContent);');

test('the folder dialog, used with quick keys, Ctrl+L, Tab and hidden files, prints no critical', async () => {
  await waitForMainWindow();
  await clickButton(run.session, 'Scan Folder');

  // A round given up: the location entry, a few keys, hidden files on and off.
  let dialog = await openFolderDialog();
  await key('ctrl+l');
  await type(`${root}/.hid`);
  await key('Tab');
  await key('ctrl+h');
  await key('ctrl+h');
  await key('alt+c');
  await dialogClosed(dialog, 'on Cancel');
  assert.deepEqual(await listed(), []);

  for (let round = 0; round < ROUNDS; round += 1) {
    dialog = await openFolderDialog();
    // As a person does: "/" pressed and let go at once, and the rest of
    // the path typed straight after it.
    await key('slash');
    await type(join(root, `folder-${round}`).slice(1));
    await key('alt+o');
    await dialogClosed(dialog, `with folder-${round}`);
    await waitFor(async () => (await listed()).length === round + 1, { what: `folder-${round} in the import list` });
  }
  assert.deepEqual(glibProblems(run.app.driver.appOutput()), []);
});
