// What a quick scan must not offer for removal: files that share only a
// name are shown unmarked, and files in trash folders or behind links are
// never listed, even where they match a real copy by name and size.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, symlinkSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
import { resultList, scanFolder } from '../lib/ui.mjs';

const uid = process.getuid();
const picture = Buffer.alloc(300, 1);
let root;
let app;
let session;
let listed;

function write(path, bytes) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

before(async () => {
  root = mkdtempSync(join(process.env.HOME, 'review-'));
  // Same name, different sizes: a name-only group.
  write(join(root, 'notes/a/notes.txt'), Buffer.alloc(100, 'a'));
  write(join(root, 'notes/b/notes.txt'), Buffer.alloc(200, 'b'));
  // A true pair, and the same picture in two volume trash folders and behind a link.
  write(join(root, 'pics/one/pic.png'), picture);
  write(join(root, 'pics/two/pic.png'), picture);
  write(join(root, `.Trash-${uid}/files/pic.png`), picture);
  write(join(root, `.Trash-${uid}/info/pic.png.trashinfo`), `[Trash Info]\nPath=${root}/pic.png\nDeletionDate=2026-01-01T00:00:00\n`);
  write(join(root, `deep/vol/.Trash/${uid}/files/pic.png`), picture);
  mkdirSync(join(root, 'links'));
  symlinkSync(join(root, 'pics/one/pic.png'), join(root, 'links/pic.png'));
  app = await launchApp();
  session = app.session;
  await scanFolder(session, root, 'Quick Scan');
  listed = await resultList(session);
});

after(async () => {
  await app?.close();
});

const byName = (name) => listed.find((group) => group[0].path.endsWith(`/${name}`)) ?? [];

test('a name-only group is listed with no file marked', async () => {
  assert.deepEqual(byName('notes.txt'), [
    { path: join(root, 'notes/a/notes.txt'), marked: false },
    { path: join(root, 'notes/b/notes.txt'), marked: false },
  ]);
});

test('files in trash folders and links are not offered', async () => {
  const offered = listed.flat().map((file) => file.path);
  assert.deepEqual(
    offered.filter((path) => /\/\.Trash|\/links\//.test(path)),
    [],
  );
  assert.deepEqual(
    byName('pic.png').map((file) => file.path).sort(),
    [join(root, 'pics/one/pic.png'), join(root, 'pics/two/pic.png')],
  );
});
