// Files dragged onto the main window reach the page as drag-drop events
// (enter with the paths, over, drop with the paths) and never make the web
// view navigate to the file.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
import { sleep, waitFor } from '../lib/webdriver.mjs';
import { geometry, visibleWindows, xdotool } from '../lib/xdotool.mjs';

const dragSource = process.env.TWINSWEEP_DRAG_SOURCE;
let app;
let session;
let folder;
let source;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'e2e-drop-'));
  app = await launchApp();
  session = app.session;
  await waitFor(async () => (await session.windowHandles()).length === 1, { timeout: 15000, what: 'the main window' });
});

after(async () => {
  source?.kill();
  await app?.close();
  rmSync(folder, { recursive: true, force: true });
});

// As a person drags: press on the source, move past the drag threshold,
// travel along the points, let go at the last one.
async function drag(points) {
  await xdotool('mousemove', '--sync', '50', '50');
  await xdotool('mousedown', '1');
  for (const [x, y] of [[60, 60], [80, 80], ...points]) {
    await xdotool('mousemove', '--sync', String(x), String(y));
    await sleep(150);
  }
  await xdotool('mouseup', '1');
}

async function mainBox() {
  const [main] = await visibleWindows('^Corvane Twinsweep$');
  return geometry(main);
}

test('a file drag onto the main window is reported to the page, which stays where it is', async () => {
  const files = [join(folder, 'photo one.jpg'), join(folder, 'b.txt')];
  for (const file of files) writeFileSync(file, 'x');
  source = spawn(dragSource, files.map((file) => pathToFileURL(file).href), { stdio: 'ignore' });
  await waitFor(() => visibleWindows('^drag source$').then((ids) => ids.length === 1), { what: 'the drag source' });

  await session.execute(`
    window.__drops = [];
    window.__shell.listen('shell://drag-drop', (envelope) => window.__drops.push(envelope.payload));
    return null;`);
  await waitFor(() => session.execute('return window.__drops !== undefined;'));
  const box = await mainBox();

  await drag([[box.x + 100, box.y + 100], [box.x + 200, box.y + 150], [box.x + 220, box.y + 160]]);
  const drops = await waitFor(
    async () => {
      const seen = await session.execute('return window.__drops;');
      return seen.some((payload) => payload.type === 'drop') ? seen : null;
    },
    { what: 'the drop event' },
  );
  assert.deepEqual(drops[0], { type: 'enter', paths: files });
  assert.ok(drops.some((payload) => payload.type === 'over'));
  assert.deepEqual(drops.at(-1), { type: 'drop', paths: files });
  assert.ok(!drops.some((payload) => payload.type === 'leave'), 'a drop is not also a leave');
  assert.match(await session.url(), /^twinsweep:\/\/localhost\/index\.html$/);
});

test('a drag that passes over the window and leaves again ends with a leave', async () => {
  await session.execute('window.__drops = []; return null;');
  const box = await mainBox();
  await drag([[box.x + 100, box.y + 100], [box.x + 150, box.y + 120], [40, 40], [30, 30]]);
  const drops = await waitFor(
    async () => {
      const seen = await session.execute('return window.__drops;');
      return seen.some((payload) => payload.type === 'leave') ? seen : null;
    },
    { what: 'the leave event' },
  );
  assert.equal(drops[0].type, 'enter');
  assert.deepEqual(drops.at(-1), { type: 'leave' });
  assert.ok(!drops.some((payload) => payload.type === 'drop'));
});
