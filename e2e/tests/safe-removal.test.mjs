// Removals that must leave files alone after a quick scan: a marked copy
// whose content differs from the one kept, a copy touched after the scan,
// a group that would lose every copy until the person says so, and a move
// into the folder a file is already in. The tests run in order on one scan.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, utimesSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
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
import { sleep, waitFor } from '../lib/webdriver.mjs';

const DIFFERS = 'not removed: its content differs from the copy you keep';
let root;
let app;
let session;
// The groups by folder, each [kept, marked] as the scan listed them.
const groups = {};

function write(path, bytes) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

before(async () => {
  root = mkdtempSync(join(process.env.HOME, 'safe-'));
  // Equal name and size, different content.
  write(join(root, 'same/a/report.txt'), Buffer.alloc(600, 'a'));
  write(join(root, 'same/b/report.txt'), Buffer.alloc(600, 'b'));
  // True copies; one is touched after the scan.
  for (const folder of ['x', 'y']) write(join(root, `changed/${folder}/photo.jpg`), Buffer.alloc(700, 7));
  // True copies, both to be marked.
  for (const folder of ['p', 'q']) write(join(root, `whole/${folder}/data.bin`), Buffer.alloc(800, 8));
  app = await launchApp();
  session = app.session;
});

after(async () => {
  await app?.close();
});

const paths = (group) => group.map((file) => file.path);

test('the trash leaves a differing copy and a touched one, and takes a whole group only once ticked', async () => {
  await scanFolder(session, root, 'Quick Scan');
  const listed = await resultList(session);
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
  await toggleMark(session, groups.whole[0]);

  assert.deepEqual(await openConfirmation(session, 'Move to Trash'), {
    title: 'Move to Trash?',
    description: 'Move 4 files (2.83 KB) to your system Trash.',
    destination: null,
  });
  assert.equal(await textOf(session, '.confirm-loss-text'), '1 group would lose every copy');
  const confirm = await session.find('.confirm-ok');
  assert.equal(await session.execute('return document.querySelector(".confirm-ok").disabled;'), true);
  // A click on the disabled button does nothing, whether the driver clicks or refuses to.
  await session.click(confirm).catch(() => {});
  await sleep(500);
  assert.equal(await textOf(session, '.confirm-title'), 'Move to Trash?');
  for (const path of Object.values(groups).flat()) assert.equal(existsSync(path), true, `${path} went unconfirmed`);

  await session.click(await session.find('.confirm-loss input[type="checkbox"]'));
  await clickButton(session, 'Yes, Move');
  await waitForNoModal(session, 'the move to the trash to end');
  await waitFor(async () => (await footerMessage(session)) !== '', { what: 'the footer message' });

  assert.equal(await footerMessage(session), 'Failed to process 2 file(s): see Details above for why.');
  assert.equal(await outcomeLine(session), 'Moved 2 files to the Trash; 2 failed');
  assert.deepEqual((await outcomeDetails(session)).sort(), [
    `${touched} — changed since the scan`,
    `${groups.same[1]} — ${DIFFERS}`,
  ].sort());
  // Both stay listed, marked again.
  assert.deepEqual(
    (await resultList(session)).map((group) => group.map((file) => [file.path, file.marked])).sort(),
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
  await toggleMark(session, groups.changed[1]);
  await openConfirmation(session, 'Move to Folder...');
  await clickButton(session, 'Change Folder');
  await pickFolder(dirname(marked));
  await waitFor(async () => (await textOf(session, '.confirm-destination-path')) === dirname(marked), {
    what: 'the picked destination',
  });
  await clickButton(session, 'Yes, Move');
  await waitForNoModal(session, 'the move to end');
  await waitFor(async () => (await outcomeLine(session)) !== null, { what: 'the report of the move' });

  assert.equal(await outcomeLine(session), `Moved 0 files to '${basename(dirname(marked))}'; 1 failed`);
  assert.deepEqual(await outcomeDetails(session), [`${marked} — already in the destination folder`]);
  assert.equal(await footerMessage(session), 'Failed to process 1 file(s): see Details above for why.');
  assert.deepEqual(readdirSync(dirname(marked)), ['report.txt']);
  assert.ok(
    (await resultList(session)).some((group) => group.some((file) => file.path === marked)),
    'the report is still listed',
  );
});
