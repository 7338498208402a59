// Removals that must leave files alone after a quick scan: a marked copy
// whose content differs from the one kept, a copy touched after the scan,
// a group that would lose every copy until the person says so, and a move
// into the folder a file is already in. The tests run in order on one scan.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, utimesSync } from 'node:fs';
import { basename, dirname } from 'node:path';
import { test } from 'node:test';

import { makeTree, settled, useApp, waitFor } from '../lib/fixture.mjs';
import {
  clickButton,
  footerMessage,
  openConfirmation,
  outcomeDetails,
  outcomeLine,
  pickFolder,
  resultList,
  scanFolder,
  textOf,
  toggleMark,
  waitForNoModal,
} from '../lib/ui.mjs';

const DIFFERS = 'not removed: its content differs from the copy you keep';
// The groups by folder, each [kept, marked] as the scan listed them.
const groups = {};
const root = makeTree(
  {
    // Equal name and size, different content.
    'same/a/report.txt': Buffer.alloc(600, 'a'),
    'same/b/report.txt': Buffer.alloc(600, 'b'),
    // True copies; one is touched after the scan.
    'changed/x/photo.jpg': Buffer.alloc(700, 7),
    'changed/y/photo.jpg': Buffer.alloc(700, 7),
    // True copies, both to be marked.
    'whole/p/data.bin': Buffer.alloc(800, 8),
    'whole/q/data.bin': Buffer.alloc(800, 8),
  },
  { prefix: 'safe-' },
);
const run = useApp();

const paths = (group) => group.map((file) => file.path);

test('the trash leaves a differing copy and a touched one, and takes a whole group only once ticked', async () => {
  await scanFolder(run.session, root, 'Quick Scan');
  const listed = await resultList(run.session);
  for (const group of listed) {
    assert.deepEqual(
      group.map((file) => file.marked),
      [false, true],
    );
    groups[group[0].path.slice(root.length + 1).split('/')[0]] = paths(group);
  }
  assert.deepEqual(Object.keys(groups).sort(), ['changed', 'same', 'whole']);

  const touched = groups.changed[1];
  const later = Date.now() / 1000 + 120;
  utimesSync(touched, later, later);
  await toggleMark(run.session, groups.whole[0]);

  assert.deepEqual(await openConfirmation(run.session, 'Move to Trash'), {
    title: 'Move to Trash?',
    description: 'Move 4 files (2.83 KB) to your system Trash.',
    destination: null,
  });
  assert.equal(await textOf(run.session, '.confirm-loss-text'), '1 group would lose every copy');
  const confirm = await run.session.find('.confirm-ok');
  assert.equal(await run.session.execute('return document.querySelector(".confirm-ok").disabled;'), true);
  // A click on the disabled button does nothing, whether the driver clicks or refuses to.
  await run.session.click(confirm).catch(() => {});
  await settled(run.session);
  assert.equal(await textOf(run.session, '.confirm-title'), 'Move to Trash?');
  for (const path of Object.values(groups).flat()) assert.equal(existsSync(path), true, `${path} went unconfirmed`);

  await run.session.click(await run.session.find('.confirm-loss input[type="checkbox"]'));
  await clickButton(run.session, 'Yes, Move');
  await waitForNoModal(run.session, 'the move to the trash to end');
  await waitFor(async () => (await footerMessage(run.session)) !== '', { what: 'the footer message' });

  assert.equal(await footerMessage(run.session), 'Failed to process 2 file(s): see Details above for why.');
  assert.equal(await outcomeLine(run.session), 'Moved 2 files to the Trash; 2 failed');
  assert.deepEqual((await outcomeDetails(run.session)).sort(), [
    `${touched} — changed since the scan`,
    `${groups.same[1]} — ${DIFFERS}`,
  ].sort());
  // Both stay listed, marked again.
  assert.deepEqual(
    (await resultList(run.session)).map((group) => group.map((file) => [file.path, file.marked])).sort(),
    [groups.changed, groups.same].map(([kept, marked]) => [
      [kept, false],
      [marked, true],
    ]).sort(),
  );
  for (const path of [...groups.same, ...groups.changed]) assert.equal(existsSync(path), true, `${path} went`);
  for (const path of groups.whole) assert.equal(existsSync(path), false, `${path} is still there`);
});

test('a move into the folder a file is in leaves it there, listed and reported', async () => {
  const marked = groups.same[1];
  // Only the differing report stays marked.
  await toggleMark(run.session, groups.changed[1]);
  await openConfirmation(run.session, 'Move to Folder...');
  await clickButton(run.session, 'Change Folder');
  await pickFolder(dirname(marked));
  await waitFor(async () => (await textOf(run.session, '.confirm-destination-path')) === dirname(marked), {
    what: 'the picked destination',
  });
  await clickButton(run.session, 'Yes, Move');
  await waitForNoModal(run.session, 'the move to end');
  await waitFor(async () => (await outcomeLine(run.session)) !== null, { what: 'the report of the move' });

  assert.equal(await outcomeLine(run.session), `Moved 0 files to '${basename(dirname(marked))}'; 1 failed`);
  assert.deepEqual(await outcomeDetails(run.session), [`${marked} — already in the destination folder`]);
  assert.equal(await footerMessage(run.session), 'Failed to process 1 file(s): see Details above for why.');
  assert.deepEqual(readdirSync(dirname(marked)), ['report.txt']);
  assert.ok(
    (await resultList(run.session)).some((group) => group.some((file) => file.path === marked)),
    'the report is still listed',
  );
});
