// Commands, events and the security policy, through the main window's page.

import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { invokeFromPage } from '../lib/app.mjs';
import { makeTree, useApp } from '../lib/fixture.mjs';

const run = useApp();

test('invoking a name outside the registry is rejected with the command-not-found text', async () => {
  assert.deepEqual(await invokeFromPage(run.session, 'format_disk', {}), {
    ok: false,
    error: 'command format_disk not found',
  });
});

test('move_files_to_folder without targetDir is rejected and touches nothing', async () => {
  const folder = makeTree({ 'keep.txt': 'still here' }, { prefix: 'e2e-move-', under: tmpdir() });
  const answer = await invokeFromPage(run.session, 'move_files_to_folder', { files: [join(folder, 'keep.txt')] });
  assert.equal(answer.ok, false);
  assert.match(answer.error, /targetDir/);
  assert.deepEqual(readdirSync(folder), ['keep.txt']);
});

test('malformed messages are refused before any dispatch', async () => {
  const answers = await run.session.executeAsync(`
    const done = arguments[0];
    const handler = window.webkit.messageHandlers.shell;
    const post = (message) => handler
      .postMessage(typeof message === 'string' ? message : JSON.stringify(message))
      .then((reply) => JSON.parse(reply));
    Promise.all([
      post({ kind: 'invoke', id: 1, name: 'get_home_dir', args: {}, extra: true }),
      post({ kind: 'invoke', id: 2, name: 'get_home_dir' }),
      post({ kind: 'invoke', id: -3, name: 'get_home_dir', args: {} }),
      post({ kind: 'other', id: 4, name: 'get_home_dir', args: {} }),
      post('not json'),
      // Texts beside the JSON: only strings, only into arguments left null.
      handler.postMessage({ message: JSON.stringify({ kind: 'invoke', id: 6, name: 'get_home_dir', args: { a: null } }), texts: { a: 5 } }).then(JSON.parse),
      handler.postMessage({ message: JSON.stringify({ kind: 'invoke', id: 7, name: 'get_home_dir', args: {} }), texts: { a: 'x' } }).then(JSON.parse),
      handler.postMessage({ message: '{}', texts: {}, more: 1 }).then(JSON.parse),
      handler.postMessage([1]).then(JSON.parse),
      post({ kind: 'invoke', id: 5, name: 'get_home_dir', args: {} }),
    ]).then(done);`);
  const refusals = answers.slice(0, 9);
  for (const answer of refusals) {
    assert.equal(answer.ok, false);
    assert.match(answer.error, /^invalid message: /);
  }
  assert.deepEqual(answers[9], { ok: true, value: process.env.HOME });
});

test('events a command emits reach the page, tagged with the id of the call', async () => {
  const seen = await run.session.executeAsync(`
    const done = arguments[0];
    const events = [];
    window.__shell.listen('action-progress', (envelope) => events.push(envelope)).then(async (unlisten) => {
      const first = window.__shell.invoke('delete_files', { files: [] });
      const second = window.__shell.invoke('delete_files', { files: [] });
      const answers = await Promise.all([first.result, second.result]);
      // Events are delivered before the answers on the same main loop; a
      // late one would still be waited for, polling.
      const arrived = () => [first.id, second.id].every((id) => events.some((envelope) => envelope.callId === id));
      while (!arrived()) await new Promise((resolve) => setTimeout(resolve, 20));
      unlisten();
      done({ ids: [first.id, second.id], answers, events });
    });`);
  assert.notEqual(seen.ids[0], seen.ids[1]);
  for (const id of seen.ids) {
    const own = seen.events.filter((envelope) => envelope.callId === id);
    assert.ok(own.length >= 1, `no event for call ${id}`);
    for (const envelope of own) {
      assert.equal(envelope.event, 'action-progress');
      assert.equal(typeof envelope.payload.progress, 'number');
    }
  }
  assert.equal(seen.events.length, seen.events.filter((e) => seen.ids.includes(e.callId)).length);
  for (const answer of seen.answers) {
    assert.deepEqual(answer.successful, []);
  }
});

test('an inline script that the policy does not list does not run', async () => {
  const ran = await run.session.execute(`
    window.__injected = false;
    const script = document.createElement('script');
    script.textContent = 'window.__injected = true;';
    document.body.appendChild(script);
    return window.__injected;`);
  assert.equal(ran, false);
});

test('pages carry the policy with the hashes of their inline scripts; unknown assets are not found', async () => {
  const answer = await run.session.executeAsync(`
    const done = arguments[0];
    Promise.all(['/index.html', '/splash.html', '/no/such/asset.js'].map((path) =>
      fetch(path).then((response) => ({
        status: response.status,
        type: response.headers.get('content-type'),
        policy: response.headers.get('content-security-policy'),
      })))).then(done, (error) => done(String(error)));`);
  const [index, splash, missing] = answer;
  assert.equal(index.status, 200);
  assert.match(index.type, /^text\/html/);
  assert.match(index.policy, /^default-src 'self'; script-src 'self' 'unsafe-inline'( 'sha256-[A-Za-z0-9+/=]+')+;/);
  assert.match(index.policy, /img-src 'self' data: http:\/\/127\.0\.0\.1:\*/);
  // The splash page has one inline script of its own: one hash more than the entry page.
  const hashes = (policy) => policy.match(/'sha256-/g).length;
  assert.equal(hashes(splash.policy), hashes(index.policy) + 1);
  assert.equal(missing.status, 404);
  assert.equal(missing.policy, null);
  // The app is still answering after the miss.
  assert.equal((await invokeFromPage(run.session, 'get_home_dir', {})).ok, true);
});

test('the page cannot navigate away from the application or open windows', async () => {
  const handles = await run.session.windowHandles();
  await run.session.execute(`
    window.__stayed = true;
    window.open('https://example.com/', '_blank');
    location.href = 'file:///etc/passwd';`);
  // The shell decides on both before it reads the next message from the
  // page: once a command has answered, a page that went would have lost
  // its state.
  assert.equal((await invokeFromPage(run.session, 'get_home_dir', {})).ok, true);
  assert.equal(await run.session.execute('return window.__stayed === true;'), true);
  assert.match(await run.session.url(), /^twinsweep:\/\/localhost\/index\.html$/);
  // No new window (the splash may have closed meanwhile).
  for (const handle of await run.session.windowHandles()) assert.ok(handles.includes(handle));
});
