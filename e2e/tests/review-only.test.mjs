// What a quick scan must not offer for removal: files that share only a
// name are shown unmarked, and files in trash folders or behind links are
// never listed, even where they match a real copy by name and size. The
// home trash, given as a folder to scan, is listed as skipped with why.

import assert from 'node:assert/strict';
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { homeTrash, makeTree, useApp } from '../lib/fixture.mjs';
import { noticeEntries, resultList, scanFolder } from '../lib/ui.mjs';

const uid = process.getuid();
const picture = Buffer.alloc(300, 1);
const trashes = [`.Trash-${uid}`, `deep/vol/.Trash/${uid}`];
const root = makeTree(
  {
    // Same name, different sizes: a name-only group.
    'notes/a/notes.txt': Buffer.alloc(100, 'a'),
    'notes/b/notes.txt': Buffer.alloc(200, 'b'),
    // A true pair, and the same picture in two volume trash folders and behind a link.
    ...Object.fromEntries(
      ['pics/one', 'pics/two', ...trashes.map((t) => `${t}/files`)].map((folder) => [`${folder}/pic.png`, picture]),
    ),
    'links/': null,
    [`.Trash-${uid}/info/`]: null,
  },
  { prefix: 'review-' },
);
writeFileSync(
  join(root, `.Trash-${uid}/info/pic.png.trashinfo`),
  `[Trash Info]\nPath=${root}/pic.png\nDeletionDate=2026-01-01T00:00:00\n`,
);
symlinkSync(join(root, 'pics/one/pic.png'), join(root, 'links/pic.png'));
mkdirSync(join(homeTrash, 'files'), { recursive: true });
writeFileSync(join(homeTrash, 'files', `pic-${uid}.png`), picture);
let listed;
const run = useApp({
  ready: async ({ session }) => {
    await scanFolder(session, [root, homeTrash], 'Quick Scan');
    listed = await resultList(session);
  },
});

const byName = (name) => listed.find((group) => group[0].path.endsWith(`/${name}`)) ?? [];

test('a name-only group is listed with no file marked', async () => {
  const byPath = (a, b) => a.path.localeCompare(b.path);
  assert.deepEqual(byName('notes.txt').sort(byPath), [
    { path: join(root, 'notes/a/notes.txt'), marked: false },
    { path: join(root, 'notes/b/notes.txt'), marked: false },
  ]);
});

test('files in trash folders and links are not offered', async () => {
  const offered = listed.flat().map((file) => file.path);
  assert.ok(offered.length > 0);
  assert.deepEqual(
    offered.filter((path) => /\/\.Trash|\/links\//.test(path)),
    [],
  );
  assert.deepEqual(
    byName('pic.png').map((file) => file.path).sort(),
    [join(root, 'pics/one/pic.png'), join(root, 'pics/two/pic.png')],
  );
  const skipped = await noticeEntries(run.session, 'Files Skipped');
  assert.ok(
    skipped.some((line) => line.startsWith(`${homeTrash} — trash folder`)),
    `the home trash is listed as skipped: ${JSON.stringify(skipped)}`,
  );
});
