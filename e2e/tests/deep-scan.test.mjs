// One deep scan from the folder dialog to the trash: groups and a skipped
// file on screen, the automatic marks moved to the trash, the list emptied,
// and each trashed file findable again through its .trashinfo.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { homeTrash as trash, makeTree, useApp } from '../lib/fixture.mjs';
import {
  click,
  footerMessage,
  markedCounter,
  removeMarked,
  resultList,
  scanFolder,
  textOf,
  waitForNoModal,
  waitForText,
} from '../lib/ui.mjs';

const home = process.env.HOME;
const photo = Buffer.alloc(8192, 7);
// Quotes, a backslash and a line separator in a name: event payloads reach the
// page as text inside a string literal, which none of them may end or bend.
const oddCopy = 'photo copy \'o\' "q" \\ \u2028.jpg';
const note = Buffer.alloc(1024, 'n');
assert.ok(trash.startsWith(`${home}/`), `the trash ${trash} must lie in the test's own HOME`);
const root = makeTree(
  {
    'photo.jpg': photo,
    [oddCopy]: photo,
    'sub/photo.jpg': photo,
    'note.txt': note,
    'sub/note.txt': note,
    'alone.txt': 'nothing like it',
  },
  { prefix: 'road-' },
);
// Same bytes as the photos, but a name that is not UTF-8 cannot be named
// exactly to an action: skipped, not grouped.
writeFileSync(Buffer.from(`${root}/bad-\xff.jpg`, 'latin1'), photo);
const run = useApp();

test('deep scan of a picked folder, automatic marks to the trash', async () => {
  await scanFolder(run.session, root, 'Deep Content Scan');

  const groups = await resultList(run.session);
  const paths = (group) => group.map((file) => file.path).sort();
  assert.deepEqual(groups.map(paths), [
    [oddCopy, 'photo.jpg', 'sub/photo.jpg'].map((name) => join(root, name)),
    ['note.txt', 'sub/note.txt'].map((name) => join(root, name)),
  ]);
  // All but the first copy of each group.
  assert.deepEqual(
    groups.map((group) => group.map((file) => file.marked)),
    [
      [false, true, true],
      [false, true],
    ],
  );
  assert.equal(await textOf(run.session, '.analysis-summary'), 'RESULTS: 2 CLUSTERS / 17 KB RECLAIMABLE');
  assert.equal(await markedCounter(run.session), '3 Items Marked');

  assert.match(await textOf(run.session, '.skipped-text'), /^1 file could not be scanned: 1 with a name that is not valid UTF-8\./);
  await click(run.session, '.skipped-details summary', 'View Skipped Files (1)');
  assert.equal(await textOf(run.session, '.skipped-list'), `${root}/bad-\uFFFD.jpg — name is not valid UTF-8`);

  const marked = groups.flatMap((group) => group.filter((file) => file.marked).map((file) => file.path));
  const kept = groups.map((group) => group[0].path);
  const shown = await removeMarked(run.session, 'Move to Trash', 'Yes, Move');
  assert.deepEqual(shown, {
    title: 'Move to Trash?',
    description: 'Move 3 files (17 KB) to your system Trash.',
    destination: null,
  });
  await waitForNoModal(run.session, 'the move to the trash to end');

  await waitForText(run.session, 'No duplicates found.');
  assert.deepEqual(await resultList(run.session), []);
  assert.equal(await textOf(run.session, '.analysis-summary'), 'RESULTS: 0 CLUSTERS / 0 Bytes RECLAIMABLE');
  assert.equal(await markedCounter(run.session), '0 Items Marked');
  assert.equal(await footerMessage(run.session), '');

  for (const path of marked) assert.equal(existsSync(path), false, `${path} is still there`);
  for (const path of [...kept, join(root, 'alone.txt')]) assert.equal(existsSync(path), true, `${path} went`);

  // Two of the trashed files share the name photo.jpg: each keeps its own
  // entry. Other tests of the run may use the same trash: only ours count.
  const restored = [];
  for (const info of readdirSync(join(trash, 'info'))) {
    const text = readFileSync(join(trash, 'info', info), 'utf8');
    assert.match(text, /^\[Trash Info\]\nPath=.+\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\nX-Twinsweep-Pid=\d+\n$/);
    const original = decodeURIComponent(/^Path=(.*)$/m.exec(text)[1]);
    if (!original.startsWith(`${root}/`)) continue;
    const bytes = readFileSync(join(trash, 'files', info.replace(/\.trashinfo$/, '')));
    assert.deepEqual(bytes, original.endsWith('.jpg') ? photo : note, info);
    restored.push(original);
  }
  assert.deepEqual(restored.sort(), [...marked].sort());
});
