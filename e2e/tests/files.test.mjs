// The file-system service writes only below the home folder or where the
// user chose in a dialog; the save dialog is driven with the keyboard.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { callFromPage } from '../lib/app.mjs';
import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { dialogWindows, focus, key, type, visibleWindows } from '../lib/xdotool.mjs';

const home = process.env.HOME;
const run = useApp();
const outside = makeTree({}, { prefix: 'e2e-outside-', under: tmpdir() });

test('below the home folder: recursive mkdir, UTF-8 text and exact binary bytes', async () => {
  const folder = join(home, 'Desktop', 'Twinsweep Moved', 'deeper');
  assert.deepEqual(await callFromPage(run.session, 'fs:mkdir', { path: folder, recursive: true }), {
    ok: true,
    value: null,
  });
  const text = 'name,size\nÅngström ✓,12\n';
  assert.equal((await callFromPage(run.session, 'fs:write_text_file', { path: join(folder, 'r.csv'), contents: text })).ok, true);
  assert.equal(readFileSync(join(folder, 'r.csv'), 'utf8'), text);
  // Long enough to travel beside the message's JSON; quotes, a NUL and
  // characters outside ASCII arrive unchanged, and appending works as well.
  const long = `"a\u0000b"\\,✓\n`.repeat(10000);
  for (const [contents, append] of [[long, false], [long, true]]) {
    const answer = await callFromPage(run.session, 'fs:write_text_file', { path: join(folder, 'long.csv'), contents, append });
    assert.deepEqual(answer, { ok: true, value: null });
  }
  assert.equal(readFileSync(join(folder, 'long.csv'), 'utf8'), long + long);

  const bytes = await run.session.executeAsync(`
    const done = arguments[1];
    const data = new Uint8Array(70000).map((_, i) => (i * 7) % 256);
    let binary = '';
    for (const b of data) binary += String.fromCharCode(b);
    window.__shell.call('fs:write_file', { path: arguments[0], data: btoa(binary) })
      .then(() => done(Array.from(data.slice(0, 16))), (e) => done(String(e)));`, join(folder, 'r.pdf'));
  const written = readFileSync(join(folder, 'r.pdf'));
  assert.equal(written.length, 70000);
  assert.deepEqual(Array.from(written.subarray(0, 16)), bytes);
  assert.equal(written[69999], (69999 * 7) % 256);
});

test('paths outside the scope are refused, also through ".." and links', async () => {
  mkdirSync(join(home, 'links'), { recursive: true });
  symlinkSync(outside, join(home, 'links', 'elsewhere'));
  const refused = [
    join(outside, 'a.txt'),
    join(home, '..', 'escape.txt'),
    join(home, 'links', 'elsewhere', 'a.txt'),
    join(home, 'missing', '..', 'links', 'elsewhere', 'b.txt'),
    'relative.txt',
  ];
  for (const path of refused) {
    const answer = await callFromPage(run.session, 'fs:write_text_file', { path, contents: 'x' });
    assert.deepEqual(answer, { ok: false, error: `path not allowed: ${path}` }, path);
  }
  const mkdir = await callFromPage(run.session, 'fs:mkdir', { path: join(outside, 'x', 'y'), recursive: true });
  assert.equal(mkdir.ok, false);
  assert.deepEqual(
    [existsSync(join(outside, 'a.txt')), existsSync(join(outside, 'b.txt')), existsSync(join(outside, 'x'))],
    [false, false, false],
  );
});

test('a file chosen in the save dialog may be written, even outside the home folder', async () => {
  const target = join(outside, 'report.csv');
  await run.session.execute(`
    window.__saved = undefined;
    window.__shell.call('dialog:save', {
      title: 'Save Report', defaultPath: 'duplicates.csv',
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    }).then((path) => { window.__saved = { path }; }, (error) => { window.__saved = { error: String(error) }; });`);
  const [dialog] = await waitFor(() => visibleWindows('^Save Report$').then((ids) => (ids.length ? ids : null)), {
    what: 'the save dialog',
  });
  await focus(dialog);
  await key('ctrl+a');
  await type(target);
  await key('Return');
  const saved = await waitFor(() => run.session.execute('return window.__saved;'), { what: 'the dialog answer' });
  assert.deepEqual(saved, { path: target });
  const write = await callFromPage(run.session, 'fs:write_text_file', { path: target, contents: 'a,b\n' });
  assert.deepEqual(write, { ok: true, value: null });
  assert.equal(readFileSync(target, 'utf8'), 'a,b\n');
  // Only that file, not its folder.
  const sibling = await callFromPage(run.session, 'fs:write_text_file', { path: join(outside, 'other.csv'), contents: '' });
  assert.equal(sibling.ok, false);
});

test('a cancelled dialog answers null', async () => {
  await run.session.execute(`
    window.__picked = undefined;
    window.__shell.call('dialog:open', { title: 'Pick Folder', directory: true })
      .then((path) => { window.__picked = { path }; });`);
  const [dialog] = await waitFor(() => visibleWindows('^Pick Folder$').then((ids) => (ids.length ? ids : null)), {
    what: 'the folder dialog',
  });
  await focus(dialog);
  await key('Escape');
  assert.deepEqual(await waitFor(() => run.session.execute('return window.__picked;'), { what: 'the answer' }), {
    path: null,
  });
});

test("the page's confirm box is a native dialog: Return confirms, Escape declines", async () => {
  for (const [press, expected] of [['Return', true], ['Escape', false]]) {
    await run.session.execute(`
      window.__confirmed = undefined;
      setTimeout(() => { window.__confirmed = confirm('Move 3 files?'); }, 0);
      return null;`);
    const [dialog] = await waitFor(() => dialogWindows().then((ids) => (ids.length ? ids : null)), {
      what: 'the confirm dialog',
    });
    await focus(dialog);
    await key(press);
    const answer = await waitFor(
      () => run.session.execute('return window.__confirmed === undefined ? null : { value: window.__confirmed };'),
      { what: 'the confirm answer' },
    );
    assert.deepEqual(answer, { value: expected }, press);
    await waitFor(async () => (await dialogWindows()).length === 0, { what: 'the dialog to close' });
  }
});
