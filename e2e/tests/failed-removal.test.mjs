// A permanent delete in which one marked file cannot be removed: after the
// scan it was replaced by a folder with content, which is no longer the file
// the list showed. The rest goes, the footer counts the failure, the details
// say why, and the file stays listed and marked.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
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
import { waitFor } from '../lib/webdriver.mjs';

let root;
let app;
let session;

before(async () => {
  root = mkdtempSync(join(process.env.HOME, 'stubborn-'));
  for (const name of ['one.dat', 'two.dat', 'three.dat']) writeFileSync(join(root, name), Buffer.alloc(4096, 3));
  for (const name of ['pair.bin', 'pair copy.bin']) writeFileSync(join(root, name), Buffer.alloc(2048, 5));
  app = await launchApp();
  session = app.session;
});

after(async () => {
  await app?.close();
});

test('a file that cannot be deleted stays listed and marked, the footer counts it', async () => {
  await scanFolder(session, root, 'Deep Content Scan');
  const [triple, pair] = await resultList(session);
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

  assert.deepEqual(await removeMarked(session, 'Permanently Delete', 'Yes, Delete'), {
    title: 'Permanent Delete?',
    description: 'Delete 3 files (10 KB) permanently. This cannot be undone.',
    destination: null,
  });
  await waitForNoModal(session, 'the delete to end');
  await waitFor(async () => (await footerMessage(session)) !== '', { what: 'the footer message' });
  assert.equal(await footerMessage(session), 'Failed to process 1 file(s): see Details above for why.');
  assert.equal(await outcomeLine(session), 'Deleted 2 files permanently; 1 failed');
  assert.deepEqual(await outcomeDetails(session), [`${stubborn} — changed since the scan`]);

  // The pair is gone; the triple keeps its first file and the failed one,
  // which the automatic marking marks again.
  assert.deepEqual(await resultList(session), [
    [
      { path: kept, marked: false },
      { path: stubborn, marked: true },
    ],
  ]);
  assert.equal(await markedCounter(session), '1 Items Marked');
  assert.equal(await textOf(session, '.analysis-summary'), 'RESULTS: 1 CLUSTERS / 4 KB RECLAIMABLE');

  assert.equal(existsSync(removable), false);
  assert.equal(existsSync(pair[1].path), false);
  assert.equal(existsSync(kept), true);
  assert.equal(existsSync(pair[0].path), true);
  assert.equal(statSync(join(stubborn, 'inside')).isFile(), true);
});
