// The review commands through the real app's command layer: a filtered
// scan, then a listed file opened by a private default handler, shown in
// its folder through a stand-in file manager on the session bus (and by
// opening the folder when none answers), and a thumbnail of a real PNG.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { invokeFromPage, launchApp } from '../lib/app.mjs';
import { installRecordingHandler, withFileManager } from '../lib/desktop-handlers.mjs';
import { png } from '../lib/png.mjs';

const home = process.env.HOME;
let root;
let handler;
let app;
let session;

before(async () => {
  root = mkdtempSync(join(home, 'review-'));
  for (const folder of ['dup', 'small', 'excluded']) mkdirSync(join(root, folder));
  writeFileSync(join(root, 'dup', 'a.txt'), 'x'.repeat(2000));
  writeFileSync(join(root, 'dup', 'b.txt'), 'x'.repeat(2000));
  writeFileSync(join(root, 'excluded', 'c.txt'), 'x'.repeat(2000));
  writeFileSync(join(root, 'small', 'd.txt'), 'tiny');
  writeFileSync(join(root, 'small', 'e.txt'), 'tiny');
  writeFileSync(join(root, 'picture.png'), png(400, 200));

  // A default handler of this home for text files and folders that records its argument.
  handler = installRecordingHandler(root);
  app = await launchApp();
  session = app.session;
});

after(async () => {
  await app?.close();
  handler?.remove();
  if (root) rmSync(root, { recursive: true, force: true });
});

const listed = () => join(root, 'dup', 'a.txt');

test('a scan leaves out small files and excluded folders', async () => {
  const answer = await invokeFromPage(session, 'scan_duplicates', {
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
  assert.deepEqual(await invokeFromPage(session, 'open_path', { path: other }), {
    ok: false,
    error: `Refused: ${other} is not in the current results list`,
  });
  assert.deepEqual(await invokeFromPage(session, 'open_path', { path: listed() }), { ok: true, value: null });
  // GIO hands a local file to the handler as its path.
  assert.equal(await handler.handedToHandler(), listed());
});

test('reveal_path asks the file manager on the session bus to show the file', async () => {
  const { answer, call } = await withFileManager(() => invokeFromPage(session, 'reveal_path', { path: listed() }));
  assert.deepEqual(answer, { ok: true, value: null });
  assert.deepEqual(call, { method: 'ShowItems', uris: [pathToFileURL(listed()).href] });
  // With no file manager on the bus the folder is opened instead.
  assert.deepEqual(await invokeFromPage(session, 'reveal_path', { path: listed() }), { ok: true, value: null });
  assert.equal(await handler.handedToHandler(), join(root, 'dup'));
});

test('get_thumbnail answers a scaled PNG of a real image', async () => {
  const answer = await invokeFromPage(session, 'get_thumbnail', { path: join(root, 'picture.png') });
  assert.equal(answer.ok, true, answer.error);
  const { width, height, png: encoded } = answer.value;
  assert.deepEqual([width, height], [256, 128]);
  const bytes = Buffer.from(encoded, 'base64');
  assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47]);
  assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [256, 128]);
  assert.deepEqual(await invokeFromPage(session, 'get_thumbnail', { path: listed() }), { ok: true, value: null });
});
