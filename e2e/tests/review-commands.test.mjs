// The review commands through the real app's command layer: a filtered
// scan, then a listed file opened by a private default handler, shown in
// its folder through a stand-in file manager on the run.session bus (and by
// opening the folder when none answers), and a thumbnail of a real PNG.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, test } from 'node:test';

import { invokeFromPage } from '../lib/app.mjs';
import { makeTree, useApp } from '../lib/fixture.mjs';
import { installRecordingHandler, withFileManager } from '../lib/desktop-handlers.mjs';
import { png } from '../lib/png.mjs';

const root = makeTree(
  {
    'dup/a.txt': 'x'.repeat(2000),
    'dup/b.txt': 'x'.repeat(2000),
    'excluded/c.txt': 'x'.repeat(2000),
    'small/d.txt': 'tiny',
    'small/e.txt': 'tiny',
    'picture.png': png(400, 200),
  },
  { prefix: 'review-' },
);
// A default handler of this home for text files and folders that records its argument.
const handler = installRecordingHandler(root);
const run = useApp();
after(() => handler.remove());

const listed = () => join(root, 'dup', 'a.txt');

test('a scan leaves out small files and excluded folders', async () => {
  const answer = await invokeFromPage(run.session, 'scan_duplicates', {
    paths: [root],
    scanType: 'deep',
    scanDepth: 'all',
    allowedExtensions: [],
    minSize: 1024,
    excludedPaths: [join(root, 'excluded')],
  });
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual(
    answer.value.groups.map((group) => group.files.map((file) => file.full_path).sort()),
    [[join(root, 'dup', 'a.txt'), join(root, 'dup', 'b.txt')]],
  );
});

test('open_path hands a listed file to its default application and refuses any other', async () => {
  const other = join(root, 'excluded', 'c.txt');
  assert.deepEqual(await invokeFromPage(run.session, 'open_path', { path: other }), {
    ok: false,
    error: `Refused: ${other} is not in the current results list`,
  });
  assert.deepEqual(await invokeFromPage(run.session, 'open_path', { path: listed() }), { ok: true, value: null });
  // GIO hands a local file to the handler as its path.
  assert.equal(await handler.handedToHandler(), listed());
});

test('reveal_path asks the file manager on the run.session bus to show the file', async () => {
  const { answer, call } = await withFileManager(() => invokeFromPage(run.session, 'reveal_path', { path: listed() }));
  assert.deepEqual(answer, { ok: true, value: null });
  assert.deepEqual(call, { method: 'ShowItems', uris: [pathToFileURL(listed()).href] });
  // With no file manager on the bus the folder is opened instead.
  assert.deepEqual(await invokeFromPage(run.session, 'reveal_path', { path: listed() }), { ok: true, value: null });
  assert.equal(await handler.handedToHandler(), join(root, 'dup'));
});

test('get_thumbnail answers a scaled PNG of a real image', async () => {
  const answer = await invokeFromPage(run.session, 'get_thumbnail', { path: join(root, 'picture.png') });
  assert.equal(answer.ok, true, answer.error);
  const { width, height, png: encoded } = answer.value;
  assert.deepEqual([width, height], [256, 128]);
  const bytes = Buffer.from(encoded, 'base64');
  assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47]);
  assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [256, 128]);
  assert.deepEqual(await invokeFromPage(run.session, 'get_thumbnail', { path: listed() }), { ok: true, value: null });
});
