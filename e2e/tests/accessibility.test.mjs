// axe-core inside the real web view on every screen, menu and dialog, against
// the WCAG 2.0 and 2.1 A and AA rules: no violation anywhere.

import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchApp } from '../lib/app.mjs';
import { assertAccessible, assertKeptAccessible, keepFirstAppearance } from '../lib/axe.mjs';
import { click, clickButton, pickFolder, waitForMainWindow, waitForNoModal, waitForText } from '../lib/ui.mjs';
import { waitFor } from '../lib/webdriver.mjs';
import { dialogWindows, focus, key } from '../lib/xdotool.mjs';

let app;
let session;
let root;

before(async () => {
  root = mkdtempSync(join(process.env.HOME, 'axe-'));
  for (const folder of ['a', 'b']) {
    mkdirSync(join(root, folder));
    writeFileSync(join(root, folder, 'notes.txt'), Buffer.alloc(2048, 'n'));
  }
  app = await launchApp();
  session = app.session;
  await waitForMainWindow();
});

after(async () => {
  await app?.close();
});

const shown = (css) => session.execute('return !!document.querySelector(arguments[0]);', css);

// Opens a dialog, checks it, and closes it with its button `close`.
async function dialog(open, close, what) {
  await open();
  await waitFor(() => shown('[role="dialog"]'), { what: `${what} to open` });
  await assertAccessible(session, what);
  await clickButton(session, close);
  await waitForNoModal(session, `${what} to close`);
}

test('the import screen with each of its sources', async () => {
  await assertAccessible(session, 'the import sources');
  for (const source of ['Select Files', 'System Analysis', 'Scan Folder']) {
    await clickButton(session, source);
    await waitForText(session, 'Change Source');
    if (source === 'System Analysis')
      await waitFor(() => shown('.drive-select option'), {
        what: 'the drives',
      });
    await assertAccessible(session, `the ${source} view`);
    if (source !== 'Scan Folder') await clickButton(session, 'Change Source');
  }
  await clickButton(session, 'Browse Folder');
  await pickFolder(root);
  await waitFor(() => shown('.import-row'), { what: 'the folder in the list' });
  await assertAccessible(session, 'the import list');
});

test('the configuration screen, its category cards and a tooltip', async () => {
  await clickButton(session, 'Next →');
  await waitForText(session, 'Scan Methodology');
  await assertAccessible(session, 'the configuration screen');
  await click(session, '[role="radio"]', 'Custom');
  await waitFor(() => shown('.category-card'), { what: 'the category cards' });
  await session.execute('document.querySelector(".method-card").focus();');
  await waitFor(() => shown('[role="tooltip"]'), { what: 'a tooltip' });
  await assertAccessible(session, 'the categories and a tooltip');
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
  const cards = await session.execute('return document.querySelectorAll(".category-card input").length;');
  const seen = [];
  for (let index = 0; index < cards; index += 1) {
    seen.push(await session.execute(TOOLTIP_SHOWN, '.category-card input', index));
  }
  for (const index of [0, 1]) seen.push(await session.execute(TOOLTIP_SHOWN, '.method-card', index));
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
  await click(session, '[role="radio"]', 'All Files');
});

test('the menus and dialogs of the footer and the title bar', async () => {
  await clickButton(session, /^Support \/ Help/);
  await waitFor(() => shown('[role="menu"]'), { what: 'the help menu' });
  await assertAccessible(session, 'the help menu');
  await dialog(() => click(session, '[role="menuitem"]', /^Documentation/), 'Got it', 'the help dialog');
  await clickButton(session, /^Support \/ Help/);
  await dialog(() => click(session, '[role="menuitem"]', /^About Us/), 'OK', 'the about dialog');
  await dialog(() => clickButton(session, 'Close'), 'Cancel', 'the exit dialog');
});

test('the scan while it runs', async () => {
  await click(session, '[role="radio"]', 'Deep Content Scan');
  await keepFirstAppearance(session, '.progress-strip-open', '.analysis-screen');
  await clickButton(session, 'Start Scan');
  await waitFor(() => shown('.remove-selected'), { timeout: 20000, what: 'the scan to end' });
  await assertKeptAccessible(session, 'the running scan');
  await clickButton(session, '← Back');
  await click(session, '[role="radio"]', 'Quick Scan');
});

test('the results, their menus, the confirmation and both progress cards', async () => {
  await clickButton(session, 'Start Scan');
  await waitFor(() => shown('.remove-selected-button:enabled'), {
    timeout: 20000,
    what: 'the results',
  });
  await waitFor(() => shown('.file-row'), { what: 'the rows' });
  await assertAccessible(session, 'the results');

  await clickButton(session, /^Remove Selected/);
  await waitFor(() => shown('[role="menu"]'), { what: 'the removal menu' });
  await assertAccessible(session, 'the removal menu');
  await dialog(() => click(session, '[role="menuitem"]', 'Move to Folder...'), 'No, Cancel', 'the move confirmation');

  // The export dialog stays up while the save dialog is open.
  await clickButton(session, /CSV Export/);
  await click(session, '[role="menuitem"]', 'Export as CSV');
  const [save] = await waitFor(
    async () => {
      const ids = await dialogWindows();
      return ids.length ? ids : null;
    },
    { what: 'the save dialog' },
  );
  await assertAccessible(session, 'the export progress');
  await focus(save);
  await key('Escape');
  await waitForNoModal(session, 'the export to end');

  // The action's card shows only while the files move: a copy is checked.
  await keepFirstAppearance(session, '.action-overlay', '.modal-backdrop');
  await clickButton(session, /^Remove Selected/);
  await click(session, '[role="menuitem"]', 'Move to Trash');
  await clickButton(session, 'Yes, Move');
  await waitForNoModal(session, 'the move to the trash to end');
  await assertKeptAccessible(session, 'the action progress');
});
