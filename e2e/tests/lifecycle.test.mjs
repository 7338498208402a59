// The process ends with its last window, without waiting for background
// work; without a display it says so and fails.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { binary, launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/fixture.mjs';

const run = promisify(execFile);

// Pids of running app processes started under automation in this desktop
// session: other sessions may run their own side by side, each with a home
// folder of its own.
function appProcesses() {
  const pids = [];
  const home = `HOME=${process.env.HOME}`;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const args = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (args[0] !== binary || !args.includes('--automation')) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(home)) pids.push(Number(entry));
    } catch {
      // gone already
    }
  }
  return pids;
}

test('closing the last window ends the process while a scan still runs', async () => {
  const app = await launchApp();
  try {
    const [pid] = appProcesses();
    assert.ok(pid, 'the app process is running');
    // Close the splash first, as the hand-over does, so main is the last window.
    await waitFor(async () => (await app.session.windowHandles()).length === 1, {
      timeout: 15000,
      what: 'the hand-over',
    });
    const scanning = await app.session.executeAsync(`
      const done = arguments[0];
      window.__shell.listen('scan-progress', () => done('scanning')).then(() => {
        window.__shell.invoke('scan_duplicates', {
          paths: ['/usr'], scanType: 'deep', scanDepth: 'all', allowedExtensions: [],
        }).result.then(() => done('finished'), (error) => done(String(error)));
      });`);
    assert.equal(scanning, 'scanning');
    // The page goes away with its window, so nothing waits for an answer here.
    await app.session.execute("setTimeout(() => window.__shell.call('window:close', {}), 200); return null;");
    await waitFor(() => !appProcesses().includes(pid), { timeout: 5000, what: 'the process to end' });
  } finally {
    await app.close();
  }
});

test('without a display the app says so and exits non-zero', async () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const failure = await run(binary, [], { env, timeout: 20000 }).then(
    () => null,
    (error) => error,
  );
  assert.ok(failure, 'the app started without a display');
  assert.notEqual(failure.code, 0);
  assert.match(failure.stderr, /^failed to run the application: cannot open a display/);
});
