// "Move to Folder..." after a quick scan, into the default destination that
// does not exist yet: the marked copies all share one name, and each must
// arrive under a name of its own without replacing another.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeTree, useApp } from '../lib/fixture.mjs';
import { footerMessage, markedCounter, removeMarked, resultList, scanFolder, waitForNoModal, waitForText } from '../lib/ui.mjs';

const home = process.env.HOME;
const destination = join(home, 'Desktop', 'Duplicate Files');
// Equal name and size, different content: one quick-scan group of four.
const root = makeTree(
  Object.fromEntries(['a', 'b', 'c', 'd'].map((folder) => [`${folder}/report.pdf`, Buffer.alloc(512, folder)])),
  { prefix: 'same-name-' },
);
const run = useApp();

test('marked copies of one name all arrive in a new folder, none replaced', async () => {
  assert.equal(existsSync(destination), false);
  await scanFolder(run.session, root, 'Quick Scan');
  const [group, ...others] = await resultList(run.session);
  assert.deepEqual(others, []);
  assert.deepEqual(
    group.map((file) => file.marked),
    [false, true, true, true],
  );
  const moved = group.slice(1).map((file) => file.path);
  const contents = moved.map((path) => readFileSync(path, 'utf8'));

  // The confirmation names the default destination before it exists.
  assert.deepEqual(await removeMarked(run.session, 'Move to Folder...', 'Yes, Move'), {
    title: 'Move Files?',
    description: 'Move 3 files (1.5 KB) to the selected folder.',
    destination,
  });
  await waitForNoModal(run.session, 'the move to end');
  await waitForText(run.session, 'No duplicates found.');
  assert.equal(await footerMessage(run.session), '');

  // Moved in list order: the first takes the plain name, the others are numbered.
  const arrived = readdirSync(destination).sort();
  assert.deepEqual(arrived, ['report (2).pdf', 'report (3).pdf', 'report.pdf']);
  assert.deepEqual(
    ['report.pdf', 'report (2).pdf', 'report (3).pdf'].map((name) => readFileSync(join(destination, name), 'utf8')),
    contents,
  );
  for (const path of moved) assert.equal(existsSync(path), false, `${path} is still there`);
  assert.equal(existsSync(group[0].path), true);
  assert.equal(await markedCounter(run.session), '0 Items Marked');
});
