// The page's file scope holds in the real app: a NUL byte, ".." after a
// missing folder and the hidden entries of home lead no write anywhere, and
// a message nested too deeply is refused without harm.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { callFromPage } from '../lib/app.mjs';
import { makeTree, useApp } from '../lib/fixture.mjs';

const home = process.env.HOME;
const run = useApp();
const outside = makeTree({}, { prefix: 'e2e-scope-', under: tmpdir() });

// From `folder` back up to the root, then down to `target`, by text.
function climbTo(folder, target) {
  return folder + '/..'.repeat(folder.split('/').length - 1) + target;
}

test('a path holding a NUL byte is refused by every file and path operation, and nothing is written', async () => {
  const nul = `${join(outside, 'x.txt')}\u0000${climbTo(outside, home)}/decoy`;
  const calls = [
    ['fs:write_text_file', { path: nul, contents: 'x' }],
    ['fs:write_file', { path: nul, data: 'eA==' }],
    ['fs:mkdir', { path: nul, recursive: true }],
    ['path:basename', { path: nul }],
    ['path:join', { parts: [home, nul] }],
    ['dialog:save', { defaultPath: nul }],
  ];
  for (const [operation, args] of calls) {
    const answer = await callFromPage(run.session, operation, args);
    assert.equal(answer.ok, false, operation);
    assert.match(answer.error, /path contains a NUL byte/, operation);
  }
  assert.deepEqual(readdirSync(outside), []);
  assert.equal(existsSync(join(home, 'decoy')), false);
});

test('".." after a missing folder and the hidden entries of home are refused', async () => {
  writeFileSync(join(home, '.bashrc'), 'original');
  const escape = `${join(outside, 'made-by-dotdot', 'sub')}/../..${climbTo(outside, home)}/decoy`;
  const refused = [
    ['fs:mkdir', { path: escape, recursive: true }],
    ['fs:write_text_file', { path: join(home, '.bashrc'), contents: 'planted' }],
    ['fs:mkdir', { path: join(home, '.config', 'autostart'), recursive: true }],
    ['fs:write_text_file', { path: join(home, 'Desktop', '..', '.profile'), contents: 'planted' }],
  ];
  for (const [operation, args] of refused) {
    assert.deepEqual(await callFromPage(run.session, operation, args), {
      ok: false,
      error: `path not allowed: ${args.path}`,
    });
  }
  assert.deepEqual(readdirSync(outside), []);
  assert.equal(readFileSync(join(home, '.bashrc'), 'utf8'), 'original');
  assert.deepEqual(
    ['.config/autostart', '.profile', 'decoy'].filter((name) => existsSync(join(home, name))),
    [],
  );
});

test('a message nested 100,000 deep is refused and the app keeps answering', async () => {
  const reply = await run.session.executeAsync(`
    const done = arguments[0];
    const deep = '['.repeat(100000) + ']'.repeat(100000);
    const text = '{"kind":"service","id":1,"name":"path:join","args":{"parts":' + deep + '}}';
    window.webkit.messageHandlers.shell.postMessage(text).then(done, (error) => done('rejected: ' + error));`);
  assert.deepEqual(JSON.parse(reply), { ok: false, error: 'invalid message: message nested too deeply' });
  assert.deepEqual(await callFromPage(run.session, 'path:join', { parts: ['/a', 'b'] }), { ok: true, value: '/a/b' });
});
