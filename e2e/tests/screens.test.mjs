// The import and configuration screens, the Help and About dialogs and the
// exit confirmation, driven through the real window as a person would: clicks
// on the page, the native folder dialog through the keyboard.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeTree, useApp, waitFor } from '../lib/fixture.mjs';
import { pickFolder, waitForMainWindow } from '../lib/ui.mjs';
import { visibleWindows } from '../lib/xdotool.mjs';

const folder = join(
  makeTree(
    { 'Holiday Photos/a.jpg': Buffer.alloc(1024), 'Holiday Photos/inner/b.jpg': Buffer.alloc(512) },
    { prefix: 'e2e-screens-' },
  ),
  'Holiday Photos',
);
const run = useApp({ ready: waitForMainWindow });

const text = (css) => run.session.execute('return document.querySelector(arguments[0])?.textContent ?? null;', css);
const attribute = (css, name) =>
  run.session.execute('return document.querySelector(arguments[0])?.getAttribute(arguments[1]) ?? null;', css, name);
const exists = (css) => run.session.execute('return !!document.querySelector(arguments[0]);', css);
const click = async (css) => run.session.click(await run.session.find(css));
const title = () => text('.screen-title');

// The button whose visible text is exactly `label`, as a CSS-free lookup.
async function clickButton(label) {
  const found = await run.session.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
     if (!button) return false;
     button.setAttribute('data-e2e-target', '');
     return true;`,
    label,
  );
  assert.ok(found, `no button "${label}"`);
  await click('[data-e2e-target]');
  await run.session.execute(`document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target');`);
}

test('a folder picked in the native dialog is listed with its size, and the choices survive going back', async () => {
  assert.equal(await title(), 'Select Import Source');
  await clickButton('Scan Folder');
  assert.equal(await title(), 'Import: Scan Folder');
  await clickButton('Browse Folder');

  await waitFor(() => visibleWindows('^Select Folder for Duplicate Scan$').then((ids) => ids.length === 1), {
    what: 'the folder dialog',
  });
  await pickFolder(folder);

  await waitFor(() => exists('.import-row'), { what: 'the picked folder in the list' });
  assert.equal(await text('.import-row-name'), 'Holiday Photos');
  assert.equal(await text('.import-row-path'), join(folder, '..'));
  assert.equal(await text('.import-row-size'), '1.5 KB');
  assert.equal(await text('.import-count-number'), '1 Items');

  await clickButton('Next →');
  assert.equal(await title(), 'Scan Configuration');
  await clickButton('Custom');
  await click('.method-card[aria-label="Deep Content Scan"]');
  await click('.category-card-wrap:nth-child(2) label'); // Images off
  assert.equal(await attribute('.category-card-wrap:nth-child(2) label', 'class'), 'category-card');

  await clickButton('← Back');
  assert.equal(await title(), 'Import: Scan Folder');
  assert.equal(await text('.import-row-name'), 'Holiday Photos');
  await clickButton('Next →');
  assert.equal(await attribute('.selection-mode:nth-child(2)', 'aria-checked'), 'true');
  assert.equal(await attribute('.method-card[aria-label="Deep Content Scan"]', 'aria-checked'), 'true');
  assert.equal(await attribute('.method-card[aria-label="Quick Scan"]', 'aria-checked'), 'false');
  const ticked = await run.session.execute(
    `return [...document.querySelectorAll('.category-card input')].map((box) => box.checked);`,
  );
  assert.deepEqual(ticked, [true, false, true, true, true, true, true, true, true, true]);
});

test('Help and About open from the footer menu and close with their own buttons', async () => {
  for (const [entry, label, closer] of [
    ['Documentation', 'Help & Documentation', 'Got it'],
    ['About Us', 'About Us', 'OK'],
  ]) {
    await clickButton('Support / Help▼');
    assert.equal(await exists('[role="menu"]'), true);
    await clickButton(`${entry}→`);
    assert.equal(await exists('[role="menu"]'), false);
    assert.equal(await text('[role="dialog"][aria-modal="true"] h2'), label);
    await clickButton(closer);
    assert.equal(await exists('[role="dialog"]'), false);
  }
});

test('"✕" asks before closing, and "Cancel" leaves everything as it was', async () => {
  const before = await run.session.execute('return document.querySelector(".app-content").innerHTML;');
  await click('.title-button-close');
  assert.equal(await text('[role="dialog"] h2'), 'Exit Application?');
  await clickButton('Cancel');
  assert.equal(await exists('[role="dialog"]'), false);
  assert.equal(await run.session.execute('return document.querySelector(".app-content").innerHTML;'), before);
  assert.equal((await visibleWindows('^Corvane Twinsweep$')).length, 1);
});
