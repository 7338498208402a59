// Files dragged onto the main window reach the page as drag-drop events
// (enter with the paths, over, drop with the paths) and never make the web
// view navigate to the file.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, test } from 'node:test';

import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { geometry, visibleWindows, xdotool } from '../lib/xdotool.mjs';

const dragSource = process.env.TWINSWEEP_DRAG_SOURCE;
const folder = makeTree({}, { prefix: 'e2e-drop-', under: tmpdir() });
let source;

after(() => source?.kill());
const run = useApp({
  ready: ({ session }) =>
    waitFor(async () => (await session.windowHandles()).length === 1, { timeout: 15000, what: 'the main window' }),
});

const seenTypes = () => run.session.execute('return window.__drops.map((payload) => payload.type);');

// As a person drags: press on the source, move past the drag threshold,
// travel along the points, let go at the last one. Each point [x, y, type]
// is reached once the page has seen one more event of that type (the drag's
// answer to the move before it), or at once without a type.
async function drag(points) {
  await xdotool('mousemove', '--sync', '50', '50');
  await xdotool('mousedown', '1');
  for (const [x, y, type] of [[60, 60], [80, 80], ...points]) {
    const before = (await seenTypes()).filter((seen) => seen === type).length;
    await xdotool('mousemove', '--sync', String(x), String(y));
    if (type) {
      await waitFor(async () => (await seenTypes()).filter((seen) => seen === type).length > before, {
        what: `the page to see "${type}" at ${x}, ${y}`,
      });
    }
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

  await run.session.execute(`
    window.__drops = [];
    window.__shell.listen('shell://drag-drop', (envelope) => window.__drops.push(envelope.payload));
    return null;`);
  await waitFor(() => run.session.execute('return window.__drops !== undefined;'));
  const box = await mainBox();

  await drag([
    [box.x + 100, box.y + 100, 'enter'],
    [box.x + 200, box.y + 150, 'over'],
    [box.x + 220, box.y + 160, 'over'],
  ]);
  const drops = await waitFor(
    async () => {
      const seen = await run.session.execute('return window.__drops;');
      return seen.some((payload) => payload.type === 'drop') ? seen : null;
    },
    { what: 'the drop event' },
  );
  assert.deepEqual(drops[0], { type: 'enter', paths: files });
  assert.ok(drops.some((payload) => payload.type === 'over'));
  assert.deepEqual(drops.at(-1), { type: 'drop', paths: files });
  assert.ok(!drops.some((payload) => payload.type === 'leave'), 'a drop is not also a leave');
  assert.match(await run.session.url(), /^twinsweep:\/\/localhost\/index\.html$/);
});

test('a drag that passes over the window and leaves again ends with a leave', async () => {
  await run.session.execute('window.__drops = []; return null;');
  const box = await mainBox();
  await drag([[box.x + 100, box.y + 100, 'enter'], [box.x + 150, box.y + 120, 'over'], [40, 40, 'leave'], [30, 30]]);
  const drops = await waitFor(
    async () => {
      const seen = await run.session.execute('return window.__drops;');
      return seen.some((payload) => payload.type === 'leave') ? seen : null;
    },
    { what: 'the leave event' },
  );
  assert.equal(drops[0].type, 'enter');
  assert.deepEqual(drops.at(-1), { type: 'leave' });
  assert.ok(!drops.some((payload) => payload.type === 'drop'));
});
