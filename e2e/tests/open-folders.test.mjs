// Folders handed to the application on its command line, as a file manager's
// "Open With" does (`twinsweep %U`): the first start lists them on the import
// screen as if dropped on the window; a later start hands its folders to the
// running window and ends; what is not a folder or file is only reported.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';

import { binary } from '../lib/app.mjs';
import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { footerMessage, waitForMainWindow } from '../lib/ui.mjs';
import { visibleWindows } from '../lib/xdotool.mjs';

const root = makeTree({}, { prefix: 'e2e-open-' });
const folder = (name) => {
  const path = join(root, name);
  mkdirSync(path, { recursive: true });
  writeFileSync(join(path, 'a.txt'), name);
  return path;
};

const listed = () =>
  run.session.execute(
    `return [...document.querySelectorAll('.import-row')].map((row) =>
       [row.querySelector('.import-row-name')?.textContent, row.querySelector('.import-row-path')?.textContent]);`,
  );

async function waitForListed(count) {
  await waitFor(async () => (await listed()).length === count, { what: `${count} listed items` });
  return listed();
}

// A later start, as the desktop makes it: the plain binary with the
// arguments, in this run.session's display and bus. Resolves with its exit status.
function secondStart(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the second start did not end within 20 s: ${stderr}`));
    }, 20000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

// A URI with an escaped space, as %U gives it.
const run = useApp({
  args: [folder('Photos'), pathToFileURL(folder('My Music')).href, join(root, 'missing')],
  ready: waitForMainWindow,
});

test('the first start lists its folders on the import screen and reports the missing path', async () => {
  assert.deepEqual(await waitForListed(2), [
    ['Photos', root],
    ['My Music', root],
  ]);
  assert.match(await run.session.execute('return document.querySelector("h1, h2")?.textContent;'), /Scan Folder/i);
  assert.equal(await footerMessage(run.session), `Not a folder or file: ${join(root, 'missing')}`);
});

test('a second start hands its folders to the running window and ends', async () => {
  const later = folder('Later');
  const { code, stderr } = await secondStart([later, '/dev/null']);
  assert.equal(code, 0, stderr);
  assert.deepEqual((await waitForListed(3))[2], ['Later', root]);
  await waitFor(async () => (await footerMessage(run.session)) === 'Not a folder or file: /dev/null', {
    what: 'the report of /dev/null',
  });
  assert.equal((await visibleWindows('^Corvane Twinsweep$')).length, 1);
});

test('a second start without folders only brings the window forward', async () => {
  const { code, stderr } = await secondStart([]);
  assert.equal(code, 0, stderr);
  assert.equal((await listed()).length, 3);
  assert.equal((await visibleWindows('^Corvane Twinsweep$')).length, 1);
});
