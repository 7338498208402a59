// CSV and PDF reports of a deep scan, saved through the native save dialog
// outside the home folder: the CSV byte for byte and read back by Python's
// csv module, the PDF rendered by pdftoppm and read back with pdftotext.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { click, clickButton, footerMessage, resultList, saveAs, scanFolder, waitForNoModal } from '../lib/ui.mjs';
import { visibleWindows } from '../lib/xdotool.mjs';

const LONG_NAME = ' leading space, and a long name from the summer trip to the coast in 2023.dat';
const METHOD = 'Byte-by-Byte (SHA-256)';

const root = makeTree(
  {
    // A comma, a quote and letters beyond ASCII in the names; 3000 and 1536 bytes.
    'a, b.txt': 'x'.repeat(3000),
    'deeper/a, b.txt': 'x'.repeat(3000),
    'Ünïcode "q".bin': Buffer.alloc(1536, 1),
    'deeper/Ünïcode.bin': Buffer.alloc(1536, 1),
    // A line break, a leading space and a name long enough to crowd a table; 500 bytes.
    [LONG_NAME]: 'z'.repeat(500),
    'deeper/new\nline.dat': 'z'.repeat(500),
  },
  { prefix: 'reported-' },
);
let groups;
const run = useApp({
  ready: async ({ session }) => {
    await scanFolder(session, root, 'Deep Content Scan');
    groups = await resultList(session);
  },
});
const outside = makeTree({}, { prefix: 'e2e-reports-', under: tmpdir() });

async function exportAs(format, target) {
  await clickButton(run.session, /^(CSV|PDF) Export/);
  await click(run.session, '[role="menuitem"]', `Export as ${format}`);
  await waitFor(() => visibleWindows('^Save Report$').then((ids) => ids.length === 1), { what: 'the Save Report dialog' });
  await saveAs(target);
  await waitForNoModal(run.session, `the ${format} export to end`);
  assert.equal(await footerMessage(run.session), '');
}

// Files of the list as report rows: group id, name, full path, bytes.
function expectedRows(ids) {
  const bytes = ['3000', '1536', '500'];
  return groups.flatMap((group, index) =>
    group.map((file) => [ids[index], file.path.slice(file.path.lastIndexOf('/') + 1), file.path, bytes[index]]),
  );
}

// Group ids count the groups in the order the scan formed them, which is
// free; each group keeps one id on all its lines.
const idOrders = [
  ['1', '2', '3'],
  ['1', '3', '2'],
  ['2', '1', '3'],
  ['2', '3', '1'],
  ['3', '1', '2'],
  ['3', '2', '1'],
];

test('the CSV report lists every file in list order, each value quoted, separated by plain commas', async () => {
  // The larger group first; within a group the files in the order shown.
  assert.deepEqual(
    groups.map((group) => group.map((file) => file.path.slice(root.length + 1)).sort()),
    [
      ['a, b.txt', 'deeper/a, b.txt'],
      ['deeper/Ünïcode.bin', 'Ünïcode "q".bin'],
      [LONG_NAME, 'deeper/new\nline.dat'].sort(),
    ],
  );
  const target = join(outside, 'report.csv');
  await exportAs('CSV', target);

  const quoted = (value) => `"${value.replaceAll('"', '""')}"`;
  const expected = idOrders.map((ids) =>
    [
      'Group ID,Filename,Path,Size,Match Percentage,Method',
      ...expectedRows(ids).map((row) => [...row, '100%', METHOD].map(quoted).join(',')),
    ].join('\n'),
  );
  const written = readFileSync(target);
  assert.ok(
    expected.some((text) => written.equals(Buffer.from(text, 'utf8'))),
    `the CSV reads:\n${written}\nexpected:\n${expected[0]}`,
  );

  // What a reader with default settings makes of it: every value exactly as listed.
  const read = JSON.parse(
    execFileSync(
      'python3',
      ['-c', 'import csv, json, sys\nwith open(sys.argv[1], newline="", encoding="utf-8") as f: print(json.dumps(list(csv.reader(f))))', target],
      { encoding: 'utf8' },
    ),
  );
  assert.deepEqual(read[0], ['Group ID', 'Filename', 'Path', 'Size', 'Match Percentage', 'Method']);
  const ids = [...new Set(read.slice(1).map((row) => row[0]))];
  assert.deepEqual(read.slice(1), expectedRows(ids).map((row) => [...row, '100%', METHOD]));
});

test('the PDF report holds the title, the table header and every file, no short value broken', async () => {
  const target = join(outside, 'report.pdf');
  await exportAs('PDF', target);

  assert.equal(readFileSync(target).subarray(0, 5).toString(), '%PDF-');
  assert.match(execFileSync('pdfinfo', [target], { encoding: 'utf8' }), /Pages:\s+1\n[^]*Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)/);
  // The page renders.
  execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', '50', '-png', target, join(outside, 'page')]);
  assert.ok(readFileSync(join(outside, 'page-1.png')).length > 1000);

  const text = execFileSync('pdftotext', ['-layout', target, '-'], { encoding: 'utf8' });
  assert.match(text, /^\s*Corvane Twinsweep Report\n/);
  assert.match(text, /\n\s*Report generated on: \S.*\n/);
  // The header on one line, each title whole.
  assert.match(text, /\n\s*ID\s+Filename\s+Full Path\s+Size\s+Match %\s+Method\n/);
  // Each file starts a row that holds its id, the start of its name, and its
  // size, match and method whole; a long name or path wraps in its own column.
  const rows = text.split('\n').filter((row) => row.includes(METHOD));
  assert.equal(rows.length, 6, text);
  const sizes = ['2.93 KB', '1.50 KB', '500.00 Bytes'];
  const files = groups.flatMap((group, index) =>
    group.map((file) => ({ name: file.path.slice(file.path.lastIndexOf('/') + 1), size: sizes[index] })),
  );
  const ids = rows.map((row, index) => {
    const { name, size } = files[index];
    const match = /^\s*(\d+)\s+(\S.*?)\s{2,}.*\s(\S+ \S+)\s+100%\s+(.*?)\s*$/.exec(row);
    assert.ok(match, row);
    assert.ok(name.trim().startsWith(match[2]), `${JSON.stringify(name)} starts the row ${row}`);
    assert.equal(match[3], size, row);
    assert.equal(match[4], METHOD, row);
    return match[1];
  });
  assert.ok(
    idOrders.some((order) => ids.join() === [order[0], order[0], order[1], order[1], order[2], order[2]].join()),
    ids.join(),
  );
});
