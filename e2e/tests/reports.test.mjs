// CSV and PDF reports of a deep scan, saved through the native save dialog
// outside the home folder: the CSV byte for byte, the PDF read back with
// pdftotext.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
import { click, clickButton, footerMessage, resultList, saveAs, scanFolder, waitForNoModal } from '../lib/ui.mjs';

let root;
let outside;
let app;
let session;
let groups;

before(async () => {
  root = mkdtempSync(join(process.env.HOME, 'reported-'));
  outside = mkdtempSync(join(tmpdir(), 'e2e-reports-'));
  mkdirSync(join(root, 'deeper'));
  // A comma, a quote and letters beyond ASCII in the names; 3000 and 1536 bytes.
  for (const name of ['a, b.txt', 'deeper/a, b.txt']) writeFileSync(join(root, name), 'x'.repeat(3000));
  for (const name of ['Ünïcode "q".bin', 'deeper/Ünïcode.bin']) writeFileSync(join(root, name), Buffer.alloc(1536, 1));
  app = await launchApp();
  session = app.session;
  await scanFolder(session, root, 'Deep Content Scan');
  groups = await resultList(session);
});

after(async () => {
  await app?.close();
  if (outside) rmSync(outside, { recursive: true, force: true });
});

async function exportAs(format, target) {
  await clickButton(session, /^(CSV|PDF) Export/);
  await click(session, '[role="menuitem"]', `Export as ${format}`);
  await saveAs(target);
  await waitForNoModal(session, `the ${format} export to end`);
  assert.equal(await footerMessage(session), '');
}

test('the CSV report lists every file in list order, each value quoted', async () => {
  // The larger group first; within a group the files in the order shown.
  assert.deepEqual(
    groups.map((group) => group.map((file) => file.path.slice(root.length + 1)).sort()),
    [
      ['a, b.txt', 'deeper/a, b.txt'],
      ['deeper/Ünïcode.bin', 'Ünïcode "q".bin'],
    ],
  );
  const target = join(outside, 'report.csv');
  await exportAs('CSV', target);

  const line = (id, path, size) => {
    const name = path.slice(path.lastIndexOf('/') + 1);
    return [id, name, path, size, '100%', 'Byte-by-Byte (SHA-256)'].map((value) => `"${value.replaceAll('"', '""')}"`).join(', ');
  };
  // Group ids count the groups in the order the scan formed them, which is
  // free; each group keeps one id on all its lines.
  const expected = [
    ['1', '2'],
    ['2', '1'],
  ].map(([big, small]) =>
    [
      'Group ID,Filename,Path,Size,Match Percentage,Method',
      ...groups[0].map((file) => line(big, file.path, '3000')),
      ...groups[1].map((file) => line(small, file.path, '1536')),
    ].join('\n'),
  );
  const written = readFileSync(target);
  assert.ok(
    expected.some((text) => written.equals(Buffer.from(text, 'utf8'))),
    `the CSV reads:\n${written}\nexpected:\n${expected[0]}`,
  );
});

test('the PDF report holds the title, the table header and every file', async () => {
  const target = join(outside, 'report.pdf');
  await exportAs('PDF', target);

  assert.equal(readFileSync(target).subarray(0, 5).toString(), '%PDF-');
  assert.match(execFileSync('pdfinfo', [target], { encoding: 'utf8' }), /Pages:\s+1\n[^]*Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)/);
  const text = execFileSync('pdftotext', ['-layout', target, '-'], { encoding: 'utf8' });
  assert.match(text, /^\s*Corvane Twinsweep Report\n/);
  assert.match(text, /\n\s*Report generated on: \S.*\n/);
  assert.match(text, /\n\s*ID\s+Filename\s+Full Path\s+Size\s+Match %\s+Method\n/);
  // Each file on a row of its own, with its group's size and method; the
  // full path may wrap in its narrow column and is left out here.
  const rows = text.split('\n').filter((row) => /Byte-by-Byte \(SHA-256\)/.test(row));
  assert.equal(rows.length, 4, text);
  const files = groups.flat().map((file) => file.path.slice(file.path.lastIndexOf('/') + 1));
  const ids = rows.map((row, index) => {
    const name = files[index].replace(/[.()"]/g, '\\$&');
    const size = index < 2 ? '2\\.93 KB' : '1\\.50 KB';
    const match = new RegExp(`^\\s*(\\d+)\\s+${name}\\s.*\\s${size}\\s+100%\\s+Byte-by-Byte`).exec(row);
    assert.ok(match, row);
    return match[1];
  });
  assert.ok(ids.join() === '1,1,2,2' || ids.join() === '2,2,1,1', ids.join());
});
