// Undo after a move to the trash and after a move to a folder: 1,500 marked
// copies go, and Undo brings every one of them back with its bytes and its
// times, into the list and unmarked. The tests run in order on one scan.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { homeTrash as trash, makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import {
  clickButton,
  markedCounter,
  outcomeLine,
  removeMarked,
  scanFolder,
  smartSelect,
  textOf,
  waitForNoModal,
  waitForText,
} from '../lib/ui.mjs';

const home = process.env.HOME;
const destination = join(home, 'Desktop', 'Duplicate Files');
// 300 groups of 6 copies: the automatic marks take 5 of each.
const GROUPS = 300;
const COPIES = 6;
const tree = {};
for (let group = 0; group < GROUPS; group += 1) {
  for (let copy = 0; copy < COPIES; copy += 1) {
    // Times of their own, to the nanosecond as far as the file system keeps them.
    const seconds = 1_600_000_000 + group * COPIES + copy + 0.123456789;
    tree[`g${group}/copy${copy}.dat`] = {
      bytes: `group ${group}`.padEnd(64, '.'),
      modified: seconds,
      accessed: seconds + 0.5,
    };
  }
}
const root = makeTree(tree, { prefix: 'undo-' });
const files = Object.entries(tree).map(([name, { bytes }]) => ({ path: join(root, name), bytes }));
const run = useApp();

// The names in a folder, as a sorted list ([] when it is not there).
const namesIn = (folder) => {
  try {
    return readdirSync(folder).sort();
  } catch {
    return [];
  }
};

const timesOf = (path) => {
  const stat = statSync(path, { bigint: true });
  return { modified: stat.mtimeNs, accessed: stat.atimeNs };
};

// The times of every file before the action (after the reads of the scan).
let times;

async function undoAndWait(expected) {
  await clickButton(run.session, 'Undo');
  await waitForNoModal(run.session, 'the restore to end');
  await waitFor(async () => (await outcomeLine(run.session)) === expected, {
    timeout: 20000,
    what: `the outcome line "${expected}"`,
  });
}

// Every file is at its path with its bytes and times, and listed, unmarked.
async function assertAllBack() {
  const now = files.map((file) => timesOf(file.path));
  assert.deepEqual(now, times);
  for (const file of files) assert.equal(readFileSync(file.path, 'utf8'), file.bytes);
  await waitForText(run.session, `${GROUPS} CLUSTERS`);
  assert.equal(await markedCounter(run.session), '0 Items Marked');
  // Nothing earlier is left to undo.
  assert.equal(await textOf(run.session, '.action-outcome-undo'), null);
}

test('Undo brings back every file the trash took, with its record gone', async () => {
  await scanFolder(run.session, root, 'Deep Content Scan');
  assert.equal(await markedCounter(run.session), '1500 Items Marked');
  times = files.map((file) => timesOf(file.path));
  // What earlier tests of this desktop run.session left in the trash.
  const entries = namesIn(join(trash, 'files'));
  const records = namesIn(join(trash, 'info'));

  await removeMarked(run.session, 'Move to Trash', 'Yes, Move');
  await waitForNoModal(run.session, 'the move to the trash to end');
  await waitFor(async () => (await outcomeLine(run.session)) === 'Moved 1,500 files to the Trash', {
    what: 'the outcome of the move to the trash',
  });
  assert.equal(namesIn(join(trash, 'files')).length, entries.length + 1500);
  assert.equal(namesIn(join(trash, 'info')).length, records.length + 1500);

  await undoAndWait('Restored 1,500 files');
  await assertAllBack();
  assert.deepEqual(namesIn(join(trash, 'files')), entries);
  assert.deepEqual(namesIn(join(trash, 'info')), records);
});

test('Undo brings back every file a move took into a folder', async () => {
  await smartSelect(run.session, 'Keep Oldest');
  await waitFor(async () => (await markedCounter(run.session)) === '1500 Items Marked', { what: 'the marks again' });

  // The reads of the last check moved the access times.
  times = files.map((file) => timesOf(file.path));
  const there = namesIn(destination);
  await removeMarked(run.session, 'Move to Folder...', 'Yes, Move');
  await waitForNoModal(run.session, 'the move to end');
  await waitFor(async () => (await outcomeLine(run.session))?.startsWith("Moved 1,500 files to 'Duplicate Files'"), {
    what: 'the outcome of the move',
  });
  assert.equal(namesIn(destination).length, there.length + 1500);

  await undoAndWait('Restored 1,500 files');
  await assertAllBack();
  assert.deepEqual(namesIn(destination), there);
});
