// A permanent delete in which one marked file cannot be removed: after the
// scan it was replaced by a folder with content, which is no longer the file
// the list showed. The rest goes, the footer counts the failure, the details
// say why, and the file stays listed and marked.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import {
  footerMessage,
  markedCounter,
  outcomeDetails,
  outcomeLine,
  removeMarked,
  resultList,
  scanFolder,
  textOf,
  waitForNoModal,
} from '../lib/ui.mjs';

const threeOf = Buffer.alloc(4096, 3);
const twoOf = Buffer.alloc(2048, 5);
const root = makeTree(
  { 'one.dat': threeOf, 'two.dat': threeOf, 'three.dat': threeOf, 'pair.bin': twoOf, 'pair copy.bin': twoOf },
  { prefix: 'stubborn-' },
);
const run = useApp();

test('a file that cannot be deleted stays listed and marked, the footer counts it', async () => {
  await scanFolder(run.session, root, 'Deep Content Scan');
  const [triple, pair] = await resultList(run.session);
  assert.deepEqual(
    [triple, pair].map((group) => group.map((file) => file.marked)),
    [
      [false, true, true],
      [false, true],
    ],
  );
  const [kept, removable, stubborn] = triple.map((file) => file.path);
  rmSync(stubborn);
  mkdirSync(stubborn);
  writeFileSync(join(stubborn, 'inside'), 'x');

  assert.deepEqual(await removeMarked(run.session, 'Permanently Delete', 'Yes, Delete'), {
    title: 'Permanent Delete?',
    description: 'Delete 3 files (10 KB) permanently. This cannot be undone.',
    destination: null,
  });
  await waitForNoModal(run.session, 'the delete to end');
  await waitFor(async () => (await footerMessage(run.session)) !== '', { what: 'the footer message' });
  assert.equal(await footerMessage(run.session), 'Failed to process 1 file(s): see Details above for why.');
  assert.equal(await outcomeLine(run.session), 'Deleted 2 files permanently; 1 failed');
  assert.deepEqual(await outcomeDetails(run.session), [`${stubborn} — changed since the scan`]);

  // The pair is gone; the triple keeps its first file and the failed one,
  // which the automatic marking marks again.
  assert.deepEqual(await resultList(run.session), [
    [
      { path: kept, marked: false },
      { path: stubborn, marked: true },
    ],
  ]);
  assert.equal(await markedCounter(run.session), '1 Items Marked');
  assert.equal(await textOf(run.session, '.analysis-summary'), 'RESULTS: 1 CLUSTERS / 4 KB RECLAIMABLE');

  assert.equal(existsSync(removable), false);
  assert.equal(existsSync(pair[1].path), false);
  assert.equal(existsSync(kept), true);
  assert.equal(existsSync(pair[0].path), true);
  assert.equal(statSync(join(stubborn, 'inside')).isFile(), true);
});
