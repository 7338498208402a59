// The frameless main window as a desktop window: resized from its edges and
// corners with the mouse (never below 800 x 600), opaque where no compositor
// blends it, native dialogs with titles a person reads, and a result list
// whose names, sizes and columns read whole.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { callFromPage } from '../lib/app.mjs';
import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { resultList, scanFolder, waitForMainWindow } from '../lib/ui.mjs';
import { depth, dialogWindows, focus, geometry, key, visibleWindows, windowName, xdotool } from '../lib/xdotool.mjs';

let main;
const run = useApp({
  ready: async () => {
    await waitForMainWindow();
    [main] = await visibleWindows('^Corvane Twinsweep$');
    // The page sizes its window to 800 x 600 once shown.
    await waitFor(async () => {
      const { width, height } = await geometry(main);
      return width === 800 && height === 600;
    }, { what: 'the main window at 800 x 600' });
  },
});

// Presses the first button at (x, y) on the screen, moves by (dx, dy) and
// lets go, as a person drags; resolves with the window's geometry once the
// X server reports the change.
async function drag(x, y, dx, dy, expected) {
  await xdotool('mousemove', '--sync', String(x), String(y));
  await xdotool('mousedown', '1');
  await xdotool('mousemove', '--sync', String(x + dx), String(y + dy));
  await xdotool('mouseup', '1');
  return waitFor(async () => {
    const now = await geometry(main);
    return expected(now) ? now : null;
  }, { what: `the window after a drag from ${x},${y} by ${dx},${dy}` }).catch(async (error) => {
    throw new Error(`${error.message}; it is ${JSON.stringify(await geometry(main))}`);
  });
}

test('the window grows and shrinks from its edges and corners, never below 800 x 600', async () => {
  const start = await geometry(main);

  // Right edge outwards: wider, same place.
  let now = await drag(start.x + start.width - 2, start.y + start.height / 2, 120, 0, (g) => g.width !== start.width);
  assert.deepEqual(now, { ...start, width: start.width + 120 });

  // Bottom-right corner: both ways at once.
  let before = now;
  now = await drag(before.x + before.width - 2, before.y + before.height - 2, 40, 60, (g) => g.height !== before.height);
  assert.deepEqual(now, { ...before, width: before.width + 40, height: before.height + 60 });

  // Top-left corner outwards: the window grows up and left, its far corner stays.
  before = now;
  now = await drag(before.x + 1, before.y + 1, -30, -20, (g) => g.x !== before.x);
  assert.deepEqual(now, { x: before.x - 30, y: before.y - 20, width: before.width + 30, height: before.height + 20 });

  // Left edge, then top edge, far inwards: the window stops at 800 x 600.
  // (Where the window lands then is the window manager's to say; without
  // one, GTK's own drag moves it by the whole way the pointer went.)
  before = now;
  now = await drag(before.x + 1, before.y + before.height / 2, 400, 0, (g) => g.width !== before.width);
  assert.equal(now.width, 800);
  before = now;
  now = await drag(before.x + before.width / 2, before.y + 1, 0, 400, (g) => g.height !== before.height);
  assert.deepEqual([now.width, now.height], [800, 600]);

  // The page followed: its view fills the window.
  const inner = await callFromPage(run.session, 'window:inner_size');
  assert.deepEqual(inner, { ok: true, value: { width: 800, height: 600 } });
});

test('a press inside the page, away from the edges, stays with the page', async () => {
  const start = await geometry(main);
  await run.session.execute('window.__pressed = 0; document.addEventListener("mousedown", () => { window.__pressed += 1; });');
  // On the screen's heading, which does nothing with a press.
  const { x, y } = await run.session.execute(`
    const box = document.querySelector('.screen-title').getBoundingClientRect();
    return { x: Math.round(box.left + 4), y: Math.round(box.top + box.height / 2) };`);
  await drag(start.x + x, start.y + y, 30, 0, () => true);
  await waitFor(() => run.session.execute('return window.__pressed === 1;'), { what: 'the page to get the press' });
  assert.deepEqual(await geometry(main), start);
});

test('without a compositor the transparent window is drawn opaque', async () => {
  // Xvfb runs no compositor.
  // A 32-bit (ARGB) window would show its clear corners black here.
  assert.equal(await depth(main), 24);
});

test('native dialogs carry a title a person reads', async () => {
  const cases = [
    { operation: 'dialog:open', args: { directory: true }, title: 'Choose a Folder' },
    { operation: 'dialog:open', args: { multiple: true }, title: 'Open Files' },
    { operation: 'dialog:save', args: {}, title: 'Save File' },
    { operation: 'dialog:save', args: { title: 'Save Report' }, title: 'Save Report' },
    { operation: 'dialog:message', args: { text: 'Hello' }, title: 'Corvane Twinsweep' },
  ];
  for (const { operation, args, title } of cases) {
    await run.session.execute(
      `window.__answer = undefined;
       window.__shell.call(arguments[0], arguments[1]).then((value) => { window.__answer = { value }; },
         (error) => { window.__answer = { error: String(error) }; });`,
      operation,
      args,
    );
    const [dialog] = await waitFor(() => dialogWindows().then((ids) => (ids.length ? ids : null)), {
      what: `the dialog of ${operation}`,
    });
    assert.equal(await windowName(dialog), title, `${operation} ${JSON.stringify(args)}`);
    await focus(dialog);
    await key('Escape');
    const answer = await waitFor(() => run.session.execute('return window.__answer;'), { what: `${operation} to answer` });
    assert.ok(!('error' in answer), answer.error);
  }
});

test('the result list shows whole names and one-line sizes in columns that line up', async () => {
  const photo = 'j'.repeat(781);
  const root = makeTree(
    { '2023/holiday-2023 (1).jpg': photo, 'copies/holiday-2023 (1).jpg': photo },
    { prefix: 'at-a-glance-' },
  );
  await scanFolder(run.session, root, 'Deep Content Scan');
  assert.equal((await resultList(run.session)).length, 1);
  const layout = await run.session.execute(`
    const box = (element) => element.getBoundingClientRect();
    const row = document.querySelector('.file-row');
    const header = document.querySelector('.results-columns');
    const name = row.querySelector('.file-name');
    const size = row.querySelector('.file-size');
    const lineHeight = parseFloat(getComputedStyle(size).lineHeight) || size.clientHeight;
    return {
      name: name.textContent,
      nameCut: name.scrollWidth > name.clientWidth,
      size: size.textContent,
      sizeLines: Math.round(box(size).height / lineHeight),
      summary: document.querySelector('.analysis-summary').textContent,
      columns: ['.col-name', '.col-location', '.col-size', '.col-type'].map((css) => {
        const [top, bottom] = [header.querySelector(css), row.querySelector(css)].map(box);
        return { css, header: [top.left, top.right], row: [bottom.left, bottom.right] };
      }),
    };`);
  assert.equal(layout.name, 'holiday-2023 (1).jpg');
  assert.equal(layout.nameCut, false, 'the file name is cut');
  // The row's size reads as the header's figure does.
  assert.equal(layout.size, '781 Bytes');
  assert.equal(layout.sizeLines, 1, 'the size wraps');
  assert.equal(layout.summary, 'RESULTS: 1 CLUSTERS / 781 Bytes RECLAIMABLE');
  for (const column of layout.columns) assert.deepEqual(column.row, column.header, column.css);
});
