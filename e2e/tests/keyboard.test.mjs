// The whole road from an empty import list to a confirmed trash with the
// keyboard alone: every step below is a key press after the launch (the
// native folder dialog included). The page is only read, to follow focus.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { homeTrash as trash, makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { focusMainWindow, pressAndExpectFocus, tabTo, tabWalk } from '../lib/keyboard.mjs';
import { pickFolder, resultList, waitForText } from '../lib/ui.mjs';
import { key } from '../lib/xdotool.mjs';

const content = Buffer.alloc(3000, 'k');
const root = makeTree({ 'first/letter.txt': content, 'second/letter.txt': content }, { prefix: 'keys-' });
const run = useApp();

const dialogName = () =>
  run.session.execute(
    `const dialog = document.querySelector('[role="dialog"]');
     return dialog ? document.getElementById(dialog.getAttribute('aria-labelledby'))?.textContent ?? '' : null;`,
  );

test('imports, scans and moves the marked copy to the trash with keys alone', async () => {
  await focusMainWindow();
  // The title bar comes first, then the screen, then the footer (whose
  // Back and Next are disabled here).
  await tabTo(run.session, 'Minimize');
  assert.deepEqual(await tabWalk(run.session, 6), [
    'Maximize',
    'Close',
    'Select Files',
    'Scan Folder',
    'System Analysis',
    'Support / Help',
  ]);
  await tabTo(run.session, 'Scan Folder');
  await key('Return');
  await tabTo(run.session, 'Browse Folder');
  await key('Return');
  await pickFolder(root);
  await focusMainWindow();
  await waitForText(run.session, 'Selected Folders');
  await waitFor(() => run.session.execute('return document.querySelectorAll(".import-row").length === 1;'), {
    what: 'the folder in the import list',
  });
  await tabTo(run.session, 'Next →');
  await key('Return');
  await waitForText(run.session, 'Scan Methodology');
  await tabTo(run.session, 'Deep Content Scan');
  await key('space');
  await tabTo(run.session, 'Start Scan');
  await key('Return');
  await waitFor(() => run.session.execute('return !!document.querySelector(".remove-selected-button:enabled");'), {
    timeout: 20000,
    what: 'the results with their marks',
  });
  const [[kept, marked]] = await resultList(run.session);
  assert.equal(kept.marked, false);
  assert.equal(marked.marked, true);

  // A row's mark toggles with Space, and back.
  await tabTo(run.session, `Mark ${kept.path}`);
  await key('space');
  await waitFor(async () => (await resultList(run.session))[0][0].marked, {
    what: 'the mark from Space',
  });
  await key('space');
  await waitFor(async () => !(await resultList(run.session))[0][0].marked, {
    what: 'the mark gone again',
  });

  // The menu opens on the trash entry, not on the permanent deletion above
  // it; Escape closes it back to its button.
  await tabTo(run.session, /^Remove Selected/);
  await pressAndExpectFocus(run.session, 'Down', 'Move to Trash', 'the menu open on its trash entry');
  await pressAndExpectFocus(run.session, 'Up', 'Permanently Delete', 'the first entry, above it');
  await pressAndExpectFocus(run.session, 'Escape', 'Remove Selected', 'focus back on the menu button');
  assert.equal(await run.session.execute('return !!document.querySelector("[role=menu]");'), false);

  // Enter twice asks to move to the trash; the confirmation starts on its
  // safe button, and Escape leaves everything in place.
  await pressAndExpectFocus(run.session, 'Return', 'Move to Trash', 'the menu open');
  await pressAndExpectFocus(run.session, 'Return', 'No, Cancel', 'the confirmation on its safe button');
  assert.equal(await dialogName(), 'Move to Trash?');
  await pressAndExpectFocus(run.session, 'Escape', 'Remove Selected', 'focus back after Escape');
  assert.equal(await dialogName(), null);
  assert.equal(existsSync(marked.path), true);

  // Tab stays inside the confirmation; its confirm button takes the files.
  await pressAndExpectFocus(run.session, 'Up', 'Replace with Clones', 'the menu open on its last entry');
  await pressAndExpectFocus(run.session, 'Up', 'Replace with Hard Links', 'the hard links entry');
  await pressAndExpectFocus(run.session, 'Up', 'Move to Folder...', 'the move entry');
  await pressAndExpectFocus(run.session, 'Up', 'Move to Trash', 'the trash entry');
  await pressAndExpectFocus(run.session, 'Return', 'No, Cancel', 'the confirmation');
  assert.deepEqual(await tabWalk(run.session, 3), ['Yes, Move', 'No, Cancel', 'Yes, Move']);
  await key('Return');
  await waitFor(() => run.session.execute('return !document.querySelector("[role=dialog]");'), {
    timeout: 20000,
    what: 'the move to the trash to end',
  });

  assert.equal(existsSync(marked.path), false, `${marked.path} is still there`);
  assert.equal(existsSync(kept.path), true, `${kept.path} went`);
  const ours = readdirSync(join(trash, 'info'))
    .map((info) => [info, readFileSync(join(trash, 'info', info), 'utf8')])
    .filter(([, text]) => decodeURIComponent(/^Path=(.*)$/m.exec(text)[1]) === marked.path);
  assert.equal(ours.length, 1, 'one trash entry for the marked copy');
  assert.deepEqual(readFileSync(join(trash, 'files', ours[0][0].replace(/\.trashinfo$/, ''))), content);
});
