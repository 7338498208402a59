// axe-core inside the real web view on every screen, menu and dialog, against
// the WCAG 2.0 and 2.1 A and AA rules: no violation anywhere.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, assertKeptAccessible, keepFirstAppearance } from '../lib/axe.mjs';
import { click, clickButton, pickFolder, waitForMainWindow, waitForNoModal, waitForText } from '../lib/ui.mjs';
import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { dialogWindows, focus, key } from '../lib/xdotool.mjs';

const notes = Buffer.alloc(2048, 'n');
const root = makeTree({ 'a/notes.txt': notes, 'b/notes.txt': notes }, { prefix: 'axe-' });
const run = useApp({ ready: waitForMainWindow });

const shown = (css) => run.session.execute('return !!document.querySelector(arguments[0]);', css);

// Opens a dialog, checks it, and closes it with its button `close`.
async function dialog(open, close, what) {
  await open();
  await waitFor(() => shown('[role="dialog"]'), { what: `${what} to open` });
  await assertAccessible(run.session, what);
  await clickButton(run.session, close);
  await waitForNoModal(run.session, `${what} to close`);
}

test('the import screen with each of its sources', async () => {
  await assertAccessible(run.session, 'the import sources');
  for (const source of ['Select Files', 'System Analysis', 'Scan Folder']) {
    await clickButton(run.session, source);
    await waitForText(run.session, 'Change Source');
    if (source === 'System Analysis')
      await waitFor(() => shown('.drive-select option'), {
        what: 'the drives',
      });
    await assertAccessible(run.session, `the ${source} view`);
    if (source !== 'Scan Folder') await clickButton(run.session, 'Change Source');
  }
  await clickButton(run.session, 'Browse Folder');
  await pickFolder(root);
  await waitFor(() => shown('.import-row'), { what: 'the folder in the list' });
  await assertAccessible(run.session, 'the import list');
});

test('the configuration screen, its category cards and a tooltip', async () => {
  await clickButton(run.session, 'Next →');
  await waitForText(run.session, 'Scan Methodology');
  await assertAccessible(run.session, 'the configuration screen');
  await click(run.session, '[role="radio"]', 'Custom');
  await waitFor(() => shown('.category-card'), { what: 'the category cards' });
  await run.session.execute('document.querySelector(".method-card").focus();');
  await waitFor(() => shown('[role="tooltip"]'), { what: 'a tooltip' });
  await assertAccessible(run.session, 'the categories and a tooltip');
});

// Where each card's tooltip lies, and whether the screen moved while it showed.
const TOOLTIP_SHOWN = `
  const [selector, index] = arguments;
  const layout = () => [...document.querySelectorAll('.category-card, .method-card, .category-grid')]
    .map((box) => { const r = box.getBoundingClientRect(); return [r.x, r.y, r.width, r.height, box.scrollHeight].join(); })
    .join(';');
  const before = layout();
  document.activeElement?.blur();
  const control = document.querySelectorAll(selector)[index];
  const card = control.closest('.category-card-wrap, .method-card-wrap');
  control.focus();
  return new Promise((resolve) => requestAnimationFrame(() => {
    const tip = document.querySelector('[role="tooltip"]');
    const r = tip?.getBoundingClientRect();
    const from = card.getBoundingClientRect();
    const answer = r && {
      inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
      side: r.left >= from.right ? 'right' : r.right <= from.left ? 'left' : 'over',
      moved: layout() !== before,
    };
    control.blur();
    resolve(answer);
  }));`;

test('tooltips lie inside the window beside their card, the screen unmoved', async () => {
  const cards = await run.session.execute('return document.querySelectorAll(".category-card input").length;');
  const seen = [];
  for (let index = 0; index < cards; index += 1) {
    seen.push(await run.session.execute(TOOLTIP_SHOWN, '.category-card input', index));
  }
  for (const index of [0, 1]) seen.push(await run.session.execute(TOOLTIP_SHOWN, '.method-card', index));
  for (const [index, found] of seen.entries()) {
    assert.ok(found, `card ${index} showed no tooltip`);
    assert.equal(found.inside, true, `tooltip ${index} leaves the window`);
    assert.notEqual(found.side, 'over', `tooltip ${index} covers its card`);
    assert.equal(found.moved, false, `tooltip ${index} moved the screen`);
  }
  // The right-hand column's tooltips open towards the screen, not off it.
  assert.deepEqual(
    seen.slice(-2).map((found) => found.side),
    ['left', 'left'],
  );
  await click(run.session, '[role="radio"]', 'All Files');
});

test('the menus and dialogs of the footer and the title bar', async () => {
  await clickButton(run.session, /^Support \/ Help/);
  await waitFor(() => shown('[role="menu"]'), { what: 'the help menu' });
  await assertAccessible(run.session, 'the help menu');
  await dialog(() => click(run.session, '[role="menuitem"]', /^Documentation/), 'Got it', 'the help dialog');
  await clickButton(run.session, /^Support \/ Help/);
  await dialog(() => click(run.session, '[role="menuitem"]', /^About Us/), 'OK', 'the about dialog');
  await dialog(() => clickButton(run.session, 'Close'), 'Cancel', 'the exit dialog');
});

test('the scan while it runs', async () => {
  await click(run.session, '[role="radio"]', 'Deep Content Scan');
  await keepFirstAppearance(run.session, '.progress-strip-open', '.analysis-screen');
  await clickButton(run.session, 'Start Scan');
  await waitFor(() => shown('.remove-selected'), { timeout: 20000, what: 'the scan to end' });
  await assertKeptAccessible(run.session, 'the running scan');
  await clickButton(run.session, '← Back');
  await click(run.session, '[role="radio"]', 'Quick Scan');
});

test('the results, their menus, the confirmation and both progress cards', async () => {
  await clickButton(run.session, 'Start Scan');
  await waitFor(() => shown('.remove-selected-button:enabled'), {
    timeout: 20000,
    what: 'the results',
  });
  await waitFor(() => shown('.file-row'), { what: 'the rows' });
  await assertAccessible(run.session, 'the results');

  await clickButton(run.session, /^Remove Selected/);
  await waitFor(() => shown('[role="menu"]'), { what: 'the removal menu' });
  await assertAccessible(run.session, 'the removal menu');
  await dialog(() => click(run.session, '[role="menuitem"]', 'Move to Folder...'), 'No, Cancel', 'the move confirmation');

  // The export dialog stays up while the save dialog is open.
  await clickButton(run.session, /CSV Export/);
  await click(run.session, '[role="menuitem"]', 'Export as CSV');
  const [save] = await waitFor(
    async () => {
      const ids = await dialogWindows();
      return ids.length ? ids : null;
    },
    { what: 'the save dialog' },
  );
  await assertAccessible(run.session, 'the export progress');
  await focus(save);
  await key('Escape');
  await waitForNoModal(run.session, 'the export to end');

  // The action's card shows only while the files move: a copy is checked.
  await keepFirstAppearance(run.session, '.action-overlay', '.modal-backdrop');
  await clickButton(run.session, /^Remove Selected/);
  await click(run.session, '[role="menuitem"]', 'Move to Trash');
  await clickButton(run.session, 'Yes, Move');
  await waitForNoModal(run.session, 'the move to the trash to end');
  await assertKeptAccessible(run.session, 'the action progress');
});
