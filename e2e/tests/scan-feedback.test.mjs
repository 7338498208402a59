// What the results screen says about what happened, on real files: the
// outcome line of a cancelled trash with a real failure in its Details, the
// configuration screen's filters changing what a scan finds, a move keeping
// the folders files came from, and a stopped scan keeping what had arrived.
// Each test runs its own app.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import {
  click,
  clickButton,
  footerMessage,
  outcomeDetails,
  outcomeLine,
  pickFolder,
  removeMarked,
  resultList,
  scanFolder,
  startFolderScan,
  textOf,
  waitForNoModal,
  waitForScanEnd,
  waitForText,
} from '../lib/ui.mjs';

const home = process.env.HOME;
const run = useApp({ perTest: true });

const clusters = async () => Number(/(\d+) CLUSTERS/.exec(await textOf(run.session, '.analysis-summary'))[1]);

// The first listed group's files and their marks, read from the page (the
// list draws only the cards near the view).
const firstGroup = () =>
  waitFor(
    () =>
      run.session.execute(
        `const card = document.querySelector('.group-card');
         return card && [...card.querySelectorAll('input.file-check')].map((box) => ({
           path: box.getAttribute('aria-label').replace(/^Mark /, ''),
           marked: box.checked,
         }));`,
      ),
    { what: 'the first group card' },
  );

test('a cancelled trash says how far it got, and Details says why a file stayed', async (t) => {
  const pairs = 1500;
  const files = {};
  for (let i = 0; i < pairs; i += 1) {
    const name = `f${String(i).padStart(4, '0')}.dat`;
    for (const side of ['a', 'b']) files[`${side}/${name}`] = `copy ${i}\n`.repeat(20);
  }
  const root = makeTree(files, { prefix: 'many-' });
  await scanFolder(run.session, root, 'Quick Scan');
  assert.equal(await clusters(), pairs);

  // The first file of the run is no longer the file the list showed.
  const stubborn = (await firstGroup()).find((file) => file.marked).path;
  rmSync(stubborn);
  mkdirSync(stubborn);

  await removeMarked(run.session, 'Move to Trash', 'Yes, Move');
  // The cancel counts once the backend has begun: it clears the flag as it
  // starts, so it is sent only when a file of the list shows as in hand.
  await waitFor(
    () => run.session.execute('return document.querySelector(".action-overlay-file")?.textContent.startsWith(arguments[0]);', root),
    { timeout: 20000, what: 'the trash to take its first file' },
  );
  await click(run.session, '.action-overlay-cancel', 'Cancel');
  await waitForNoModal(run.session, 'the cancelled trash to end');

  // Whether the cancel landed before the last file or not, the line must
  // agree with the disk.
  const line = await waitFor(() => outcomeLine(run.session), { what: 'the outcome line' });
  t.diagnostic(line);
  const match = /^Moved ([\d,]+) files? to the Trash; 1 failed(?:; cancelled after ([\d,]+) of 1,500)?$/.exec(line);
  assert.ok(match, `unexpected outcome line: ${line}`);
  const moved = Number(match[1].replaceAll(',', ''));
  const gone = Array.from({ length: pairs }, (_, i) => `f${String(i).padStart(4, '0')}.dat`).filter(
    (name) => !existsSync(join(root, 'a', name)) || !existsSync(join(root, 'b', name)),
  ).length;
  assert.equal(gone, moved);
  if (match[2] !== undefined) {
    assert.equal(Number(match[2].replaceAll(',', '')), moved + 1);
    assert.ok(moved + 1 < pairs);
  } else {
    assert.equal(moved, pairs - 1);
  }
  // The failed file keeps its group; the moved ones took theirs along.
  assert.equal(await clusters(), pairs - moved);
  assert.deepEqual(await outcomeDetails(run.session), [`${stubborn} — changed since the scan`]);
  assert.equal(await footerMessage(run.session), 'Failed to process 1 file(s): see Details above for why.');
  // The line stays until the next action.
  assert.equal(await outcomeLine(run.session), line);
});

test('a minimum size and an excluded folder change what a scan finds', async () => {
  const root = makeTree(
    {
      'small/a.txt': 'tiny'.repeat(100),
      'small/b.txt': 'tiny'.repeat(100),
      'big/a.bin': Buffer.alloc(4096, 1),
      'big/b.bin': Buffer.alloc(4096, 1),
      'cache/a.bin': Buffer.alloc(8192, 2),
      'cache/b.bin': Buffer.alloc(8192, 2),
    },
    { prefix: 'filters-' },
  );

  await scanFolder(run.session, root, 'Deep Content Scan');
  assert.equal(await clusters(), 3);

  await clickButton(run.session, '← Back');
  await waitForText(run.session, 'Scan Methodology');
  await click(run.session, 'select.scan-filter-size option', '1 KB');
  await clickButton(run.session, 'Add Folder');
  await pickFolder(join(root, 'cache'));
  await waitFor(async () => (await textOf(run.session, '.scan-filter-path')) === join(root, 'cache'), {
    what: 'the excluded folder in its list',
  });
  await clickButton(run.session, 'Start Scan');
  await waitForScanEnd(run.session);

  const [group, ...others] = await resultList(run.session);
  assert.deepEqual(others, []);
  assert.deepEqual(
    group.map((file) => file.path).sort(),
    [join(root, 'big/a.bin'), join(root, 'big/b.bin')],
  );
});

test('"Keep folder structure" moves /x/a/b/f to DEST/x/a/b/f', async () => {
  const root = makeTree({ 'x/a/b/f.txt': 'same content\n', 'keep/f.txt': 'same content\n' }, { prefix: 'structure-' });
  const destination = join(home, 'Desktop', 'Duplicate Files');

  await scanFolder(run.session, root, 'Deep Content Scan');
  const [group] = await resultList(run.session);
  const marked = group.find((file) => file.marked).path;

  await clickButton(run.session, /^Remove Selected/);
  await click(run.session, '[role="menuitem"]', 'Move to Folder...');
  await run.session.click(await run.session.find('.confirm-keep-structure input'));
  await clickButton(run.session, 'Yes, Move');
  await waitForNoModal(run.session, 'the move to end');
  await waitFor(() => outcomeLine(run.session), { what: 'the outcome line' });

  assert.equal(await outcomeLine(run.session), "Moved 1 file to 'Duplicate Files'");
  assert.equal(existsSync(marked), false);
  assert.equal(readFileSync(join(destination, marked), 'utf8'), 'same content\n');
});

test('a stopped scan keeps the groups that had arrived, under a notice', async () => {
  const mib = 1024 * 1024;
  // Groups are compared largest first: the first pair is soon done and sent,
  // then hundreds of pairs of holes keep the scan hashing for a long while.
  const holes = { 'early/a.bin': { size: 32 * mib + 1 }, 'early/b.bin': { size: 32 * mib + 1 } };
  for (let i = 0; i < 400; i += 1) {
    for (const side of ['a', 'b']) holes[`late/${side}/${i}.bin`] = { size: 32 * mib - i };
  }
  const root = makeTree(holes, { prefix: 'stopped-' });
  const early = [join(root, 'early/a.bin'), join(root, 'early/b.bin')];

  await startFolderScan(run.session, root, 'Deep Content Scan');
  // Figures while it runs: files found, bytes hashed, and an estimate once
  // hashing has gone on for two seconds.
  const figures = await waitFor(
    async () => {
      const text = await textOf(run.session, '[data-testid="scan-figures"]');
      return text?.includes(' left') && (await run.session.execute('return !!document.querySelector(".group-card");'))
        ? text
        : null;
    },
    { timeout: 60000, what: 'an estimate and the first group while the scan runs' },
  );
  assert.match(figures, /^802 files found · [\d.]+ \w+ of [\d.]+ GB hashed · (About .* left|A few seconds left)$/);
  await clickButton(run.session, '✕ Cancel');

  await waitForText(run.session, 'Scan stopped: results are incomplete');
  await waitFor(() => run.session.execute('return !!document.querySelector(".remove-selected-button:enabled");'), {
    what: 'the partial list with its marks',
  });
  assert.deepEqual((await firstGroup()).map((file) => file.path).sort(), early);
  assert.ok((await clusters()) >= 1);
});
