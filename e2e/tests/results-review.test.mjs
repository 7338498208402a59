// The review tools of the results screen on real files: Smart Select by
// modification time and then inside a folder picked in the folder dialog,
// sorting that leaves the marks alone, a file opened by a private default
// application and shown through a stand-in file manager from its row's
// buttons, and the thumbnail of a real PNG shown on a row's focus.

import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, test } from "node:test";

import { makeTree, useApp, waitFor } from "../lib/fixture.mjs";
import {
  installRecordingHandler,
  withFileManager,
} from "../lib/desktop-handlers.mjs";
import { png } from "../lib/png.mjs";
import {
  click,
  clickButton,
  footerMessage,
  pickFolder,
  resultList,
  scanFolder,
  smartSelect as smartSelectIn,
} from "../lib/ui.mjs";

const year = (y) => new Date(`${y}-06-01T12:00:00Z`);
// Three groups, largest first: the live and the backup copy of a site's
// file (the backup newer), notes in an old and a new folder, two pictures.
const root = makeTree(
  {
    "live/site/logo.txt": { bytes: "L".repeat(3000), modified: year(2021) },
    "backup/site/logo.txt": { bytes: "L".repeat(3000), modified: year(2023) },
    "old/notes.txt": { bytes: "N".repeat(2000), modified: year(2020) },
    "new/notes.txt": { bytes: "N".repeat(2000), modified: year(2024) },
    "pics/a.png": { bytes: png(300, 150), modified: year(2022) },
    "pics/b.png": { bytes: png(300, 150), modified: year(2023) },
  },
  { prefix: "results-review-" },
);
const path = (...parts) => join(root, ...parts);
const handler = installRecordingHandler(root);
const run = useApp();
after(() => handler.remove());

// The marked paths, in list order, once they are `expected`.
async function marksBecome(expected, what) {
  let last;
  await waitFor(
    async () => {
      last = (await resultList(run.session))
        .flat()
        .filter((file) => file.marked)
        .map((file) => file.path)
        .sort();
      return JSON.stringify(last) === JSON.stringify([...expected].sort());
    },
    { what },
  ).catch((error) => {
    throw new Error(`${error.message}; marked: ${JSON.stringify(last)}`);
  });
}

const smartSelect = (entry) => smartSelectIn(run.session, entry);

test("Smart Select keeps the newest copies, then every copy inside a picked folder", async () => {
  await scanFolder(run.session, root, "Deep Content Scan");
  const groups = await resultList(run.session);
  assert.equal(groups.length, 3);

  await smartSelect("Keep Newest");
  await marksBecome(
    [
      path("live", "site", "logo.txt"),
      path("old", "notes.txt"),
      path("pics", "a.png"),
    ],
    "the newest copies kept",
  );

  // The folder rule keeps the live copy; groups without a copy there keep the newest.
  await smartSelect("Keep Inside Folder...");
  await pickFolder(path("live"));
  await marksBecome(
    [
      path("backup", "site", "logo.txt"),
      path("old", "notes.txt"),
      path("pics", "a.png"),
    ],
    "the copy inside live/ kept",
  );
});

test("sorting by name and by path moves groups and files, not marks", async () => {
  const before = (await resultList(run.session)).flat();
  await click(run.session, "label.order-option", "Name");
  await click(run.session, "label.order-option", "Path");
  await waitFor(
    async () => {
      const groups = await resultList(run.session);
      return (
        JSON.stringify(
          groups.map((files) => files.map((file) => file.path)),
        ) ===
        JSON.stringify([
          [path("pics", "a.png"), path("pics", "b.png")],
          [
            path("backup", "site", "logo.txt"),
            path("live", "site", "logo.txt"),
          ],
          [path("new", "notes.txt"), path("old", "notes.txt")],
        ])
      );
    },
    { what: "the groups by name and their files by path" },
  );
  const after = (await resultList(run.session)).flat();
  const byPath = (files) =>
    files.map((file) => [file.path, file.marked]).sort();
  assert.deepEqual(byPath(after), byPath(before));
});

test("a row's buttons open the file and show it in its folder", async () => {
  const live = path("live", "site", "logo.txt");
  await clickButton(run.session, `Open ${live}`);
  assert.equal(await handler.handedToHandler(), live);

  const { call } = await withFileManager(() =>
    clickButton(run.session, `Show ${live} in its folder`),
  );
  assert.deepEqual(call, {
    method: "ShowItems",
    uris: [pathToFileURL(live).href],
  });
  assert.equal(await footerMessage(run.session), "");
});

test("an image row shows its thumbnail on focus", async () => {
  const picture = path("pics", "a.png");
  await run.session.execute(
    'document.querySelector(`input.file-check[aria-label="Mark ${arguments[0]}"]`).focus();',
    picture,
  );
  const shown = await waitFor(
    () =>
      run.session.execute(`
        const image = document.querySelector('.image-preview img');
        return image && image.complete && image.naturalWidth > 0
          ? [image.alt, image.naturalWidth, image.naturalHeight, image.src.startsWith('data:image/png;base64,')]
          : null;`),
    { what: "the thumbnail" },
  );
  assert.deepEqual(shown, ["Preview of a.png", 256, 128, true]);
});

test('the filter box narrows the list to the groups whose names or paths hold its text', async () => {
  const shown = () =>
    run.session.execute(`return {
      cards: [...document.querySelectorAll('.group-card .group-name')].map((name) => name.textContent),
      count: document.querySelector('.results-filter-count').textContent,
      hidden: document.querySelector('.analysis-hidden-marks')?.textContent ?? null,
    };`);
  const marksBefore = (await resultList(run.session)).flat().filter((file) => file.marked).length;
  const box = await run.session.find('input.results-filter-input');
  await run.session.type(box, 'BACKUP');
  // The backup folder holds one copy of the site's file; the other groups'
  // marks stay, hidden.
  await waitFor(async () => (await shown()).cards.length === 1, { what: 'one group left' });
  assert.deepEqual(await shown(), {
    cards: ['logo.txt'],
    count: '1 of 3',
    hidden: `${marksBefore - 1} marked files are hidden by the filter`,
  });
  await run.session.execute(`
    const box = document.querySelector('input.results-filter-input');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(box, '');
    box.dispatchEvent(new Event('input', { bubbles: true }));`);
  await waitFor(async () => (await shown()).cards.length === 3, { what: 'every group back' });
  assert.equal((await resultList(run.session)).flat().filter((file) => file.marked).length, marksBefore);
});

test('at the smallest window size the Location column cuts paths in the middle, whole on hover', async () => {
  assert.deepEqual(await run.session.execute('return [window.innerWidth, window.innerHeight];'), [800, 600]);
  const cells = await run.session.execute(`
    return [...document.querySelectorAll('.file-location')].map((cell) => ({
      folder: cell.title,
      shown: cell.querySelector('[aria-hidden="true"]').textContent,
      read: cell.querySelector('.visually-hidden').textContent,
      fits: cell.scrollWidth <= cell.clientWidth,
    }));`);
  const live = cells.find((cell) => cell.folder === path('live', 'site'));
  const backup = cells.find((cell) => cell.folder === path('backup', 'site'));
  for (const cell of [live, backup]) {
    assert.equal(cell.read, cell.folder);
    assert.ok(cell.fits, `${cell.shown} overflows its column`);
    // Cut: the first folder stays in front, the last folders at the end.
    assert.match(cell.shown, /…/);
    assert.equal(cell.shown.split('/')[1], cell.folder.split('/')[1]);
  }
  assert.match(live.shown, /\/live\/site$/);
  assert.match(backup.shown, /\/backup\/site$/);
});

// The footer's controls and its message, as laid out now.
const footerLayout = () =>
  run.session.execute(`
    const footer = document.querySelector('.app-footer');
    const box = (element) => element.getBoundingClientRect();
    const message = footer.querySelector('.footer-error');
    const inside = (element) =>
      box(element).left >= box(footer).left && box(element).right <= box(footer).right &&
      box(element).top >= box(footer).top && box(element).bottom <= box(footer).bottom;
    return {
      height: box(footer).height,
      controls: [...footer.querySelectorAll('button, .selection-counter')].map((control) => [
        control.textContent,
        Math.round(box(control).height),
        inside(control),
      ]),
      message: message && { text: message.textContent, title: message.title, inside: inside(message) },
    };`);

test('opening a file that went since the scan says why it failed, on one footer line', async () => {
  const before = await footerLayout();
  assert.equal(before.message, null);
  const gone = path('old', 'notes.txt');
  rmSync(gone);
  // The last test left a thumbnail shown over the list.
  await run.session.execute('document.activeElement?.blur();');
  await run.session.execute(
    'document.querySelector(`button[aria-label="Open ${arguments[0]}"]`).scrollIntoView({ block: "center" });',
    gone,
  );
  await clickButton(run.session, `Open ${gone}`);
  const message = await waitFor(() => footerMessage(run.session), { what: 'the failure in the footer' });
  assert.match(message, /^Failed to open notes\.txt: .*No such file or directory/);

  // At the window's smallest size the long message is cut, whole on hover;
  // the footer keeps its height and no button wraps.
  const after = await footerLayout();
  assert.deepEqual(after.message, { text: message, title: message, inside: true });
  assert.equal(after.height, before.height);
  assert.deepEqual(after.controls, before.controls);
});
