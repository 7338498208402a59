// The import and configuration screens, the Help and About dialogs and the
// exit confirmation, driven through the real window as a person would: clicks
// on the page, the native folder dialog through the keyboard.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchApp } from '../lib/app.mjs';
import { sleep, waitFor } from '../lib/webdriver.mjs';
import { focus, key, pressKey, type, visibleWindows } from '../lib/xdotool.mjs';

let app;
let session;
let folder;

before(async () => {
  folder = join(mkdtempSync(join(process.env.HOME, 'e2e-screens-')), 'Holiday Photos');
  mkdirSync(join(folder, 'inner'), { recursive: true });
  writeFileSync(join(folder, 'a.jpg'), Buffer.alloc(1024));
  writeFileSync(join(folder, 'inner', 'b.jpg'), Buffer.alloc(512));
  app = await launchApp();
  session = app.session;
  await waitFor(() => visibleWindows('^Corvane Twinsweep$').then((ids) => ids.length === 1), {
    timeout: 15000,
    what: 'the main window',
  });
});

after(async () => {
  await app?.close();
  if (folder) rmSync(join(folder, '..'), { recursive: true, force: true });
});

const text = (css) => session.execute('return document.querySelector(arguments[0])?.textContent ?? null;', css);
const attribute = (css, name) =>
  session.execute('return document.querySelector(arguments[0])?.getAttribute(arguments[1]) ?? null;', css, name);
const exists = (css) => session.execute('return !!document.querySelector(arguments[0]);', css);
const click = async (css) => session.click(await session.find(css));
const title = () => text('.screen-title');

// The button whose visible text is exactly `label`, as a CSS-free lookup.
async function clickButton(label) {
  const found = await session.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
     if (!button) return false;
     button.setAttribute('data-e2e-target', '');
     return true;`,
    label,
  );
  assert.ok(found, `no button "${label}"`);
  await click('[data-e2e-target]');
  await session.execute(`document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target');`);
}

test('a folder picked in the native dialog is listed with its size, and the choices survive going back', async () => {
  assert.equal(await title(), 'Select Import Source');
  await clickButton('Scan Folder');
  assert.equal(await title(), 'Import: Scan Folder');
  await clickButton('Browse Folder');

  const [dialog] = await waitFor(
    () => visibleWindows('^Select Folder for Duplicate Scan$').then((ids) => (ids.length ? ids : null)),
    { what: 'the folder dialog' },
  );
  await focus(dialog);
  // "/" opens the dialog's location entry; what is typed before it is there gets lost.
  await pressKey('slash');
  await sleep(600);
  await type(folder.slice(1));
  await sleep(500);
  // Return would open the folder inside the dialog; the "Open" button chooses it.
  await key('alt+o');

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
  const ticked = await session.execute(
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
  const before = await session.execute('return document.querySelector(".app-content").innerHTML;');
  await click('.title-button-close');
  assert.equal(await text('[role="dialog"] h2'), 'Exit Application?');
  await clickButton('Cancel');
  assert.equal(await exists('[role="dialog"]'), false);
  assert.equal(await session.execute('return document.querySelector(".app-content").innerHTML;'), before);
  assert.equal((await visibleWindows('^Corvane Twinsweep$')).length, 1);
});
