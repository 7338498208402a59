// Undo after a move to the trash and after a move to a folder: 1,500 marked
// copies go, and Undo brings every one of them back with its bytes and its
// times, into the list and unmarked. The tests run in order on one scan.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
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
import { waitFor } from '../lib/webdriver.mjs';

const home = process.env.HOME;
const trash = join(process.env.XDG_DATA_HOME ?? join(home, '.local', 'share'), 'Trash');
const destination = join(home, 'Desktop', 'Duplicate Files');
// 300 groups of 6 copies: the automatic marks take 5 of each.
const GROUPS = 300;
const COPIES = 6;
let root;
let app;
let session;
const files = [];

before(async () => {
  root = mkdtempSync(join(home, 'undo-'));
  for (let group = 0; group < GROUPS; group += 1) {
    const folder = join(root, `g${group}`);
    mkdirSync(folder);
    for (let copy = 0; copy < COPIES; copy += 1) {
      const path = join(folder, `copy${copy}.dat`);
      const bytes = `group ${group}`.padEnd(64, '.');
      writeFileSync(path, bytes);
      // Times of their own, to the nanosecond as far as the file system keeps them.
      const seconds = 1_600_000_000 + group * COPIES + copy + 0.123456789;
      utimesSync(path, seconds + 0.5, seconds);
      files.push({ path, bytes });
    }
  }
  app = await launchApp();
  session = app.session;
});

after(async () => {
  await app?.close();
});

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
  await clickButton(session, 'Undo');
  await waitForNoModal(session, 'the restore to end');
  await waitFor(async () => (await outcomeLine(session)) === expected, {
    timeout: 20000,
    what: `the outcome line "${expected}"`,
  });
}

// Every file is at its path with its bytes and times, and listed, unmarked.
async function assertAllBack() {
  const now = files.map((file) => timesOf(file.path));
  assert.deepEqual(now, times);
  for (const file of files) assert.equal(readFileSync(file.path, 'utf8'), file.bytes);
  await waitForText(session, `${GROUPS} CLUSTERS`);
  assert.equal(await markedCounter(session), '0 Items Marked');
  // Nothing earlier is left to undo.
  assert.equal(await textOf(session, '.action-outcome-undo'), null);
}

test('Undo brings back every file the trash took, with its record gone', async () => {
  await scanFolder(session, root, 'Deep Content Scan');
  assert.equal(await markedCounter(session), '1500 Items Marked');
  times = files.map((file) => timesOf(file.path));
  // What earlier tests of this desktop session left in the trash.
  const entries = namesIn(join(trash, 'files'));
  const records = namesIn(join(trash, 'info'));

  await removeMarked(session, 'Move to Trash', 'Yes, Move');
  await waitForNoModal(session, 'the move to the trash to end');
  await waitFor(async () => (await outcomeLine(session)) === 'Moved 1,500 files to the Trash', {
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
  await smartSelect(session, 'Keep Oldest');
  await waitFor(async () => (await markedCounter(session)) === '1500 Items Marked', { what: 'the marks again' });

  // The reads of the last check moved the access times.
  times = files.map((file) => timesOf(file.path));
  const there = namesIn(destination);
  await removeMarked(session, 'Move to Folder...', 'Yes, Move');
  await waitForNoModal(session, 'the move to end');
  await waitFor(async () => (await outcomeLine(session))?.startsWith("Moved 1,500 files to 'Duplicate Files'"), {
    what: 'the outcome of the move',
  });
  assert.equal(namesIn(destination).length, there.length + 1500);

  await undoAndWait('Restored 1,500 files');
  await assertAllBack();
  assert.deepEqual(namesIn(destination), there);
});
