// The results flow as a person goes through it: controls found by their
// visible text or accessible name and clicked through WebDriver, the native
// file dialogs answered with the keyboard.

import { waitFor } from "./webdriver.mjs";
import {
  dialogWindows,
  focus,
  key,
  pressKey,
  type,
  visibleWindows,
} from "./xdotool.mjs";

// The first enabled element matching `css` whose trimmed text or aria-label
// is `name` (a string, or a RegExp tried on both); waits for it to appear.
async function findControl(session, css, name, { timeout = 10000 } = {}) {
  const pattern =
    name instanceof RegExp ? { source: name.source, flags: name.flags } : null;
  const found = await waitFor(
    () =>
      session.execute(
        `const [css, text, pattern] = arguments;
         const matches = (value) => value != null &&
           (pattern ? new RegExp(pattern.source, pattern.flags).test(value) : value === text);
         return [...document.querySelectorAll(css)].find((element) => !element.disabled &&
           (matches(element.textContent.trim()) || matches(element.getAttribute('aria-label')))) ?? null;`,
        css,
        pattern ? null : name,
        pattern,
      ),
    { timeout, what: `${css} "${name}"` },
  );
  // A script answers an element as a one-entry reference object.
  return Object.values(found)[0];
}

export async function click(session, css, name, options) {
  await session.click(await findControl(session, css, name, options));
}

export const clickButton = (session, name, options) =>
  click(session, "button", name, options);

const pageText = (session) =>
  session.execute("return document.body.innerText;");

// As written, before any capitals by style.
export const textOf = (session, css) =>
  session.execute(
    "return document.querySelector(arguments[0])?.textContent ?? null;",
    css,
  );

export function waitForText(session, text, { timeout = 10000 } = {}) {
  return waitFor(
    () =>
      session.execute(
        "return document.body.textContent.includes(arguments[0]);",
        text,
      ),
    {
      timeout,
      what: `the text "${text}"`,
    },
  ).catch(async (error) => {
    throw new Error(
      `${error.message}; the page reads:\n${await pageText(session)}`,
    );
  });
}

// The main window takes clicks once it is shown (3 s after the start).
export async function waitForMainWindow() {
  await waitFor(
    async () => (await visibleWindows("^Corvane Twinsweep$")).length === 1,
    {
      timeout: 15000,
      what: "the main window",
    },
  );
}

async function openDialog() {
  const [dialog] = await waitFor(
    async () => {
      const ids = await dialogWindows();
      return ids.length ? ids : null;
    },
    { what: "a file dialog" },
  );
  return dialog;
}

async function waitForClosed(dialog, path) {
  await waitFor(async () => !(await visibleWindows()).includes(dialog), {
    timeout: 5000,
    what: `the file dialog to take ${path}`,
  });
}

// Chooses `folder` in the folder dialog that is opening.
export async function pickFolder(folder) {
  const dialog = await openDialog();
  await focus(dialog);
  // "/" opens the location entry, held as a person holds it; the dialog
  // realises the entry before it takes keys, so none typed after is lost.
  await pressKey("slash");
  await type(folder.slice(1));
  // Return would open the folder inside the dialog; "Open" chooses it.
  await key("alt+o");
  await waitForClosed(dialog, folder);
}

// Answers the save dialog that is opening with the file `path`.
export async function saveAs(path) {
  const dialog = await openDialog();
  await focus(dialog);
  await key("ctrl+a");
  await type(path);
  await key("Return");
  await waitForClosed(dialog, path);
}

// Imports `folders` (one path or several) through the folder dialog, keeps
// "All Files", chooses the method (its card's title) and scans; resolves
// when the results are shown.
export async function scanFolder(session, folders, method) {
  await startFolderScan(session, folders, method);
  await waitForScanEnd(session);
}

// Imports `folders` as scanFolder does and stops at the configuration screen.
async function configureFolderScan(session, folders, method) {
  const list = Array.isArray(folders) ? folders : [folders];
  await waitForMainWindow();
  await clickButton(session, "Scan Folder");
  for (const [index, folder] of list.entries()) {
    await clickButton(session, index === 0 ? "Browse Folder" : "+ Add Folders");
    await pickFolder(folder);
    await waitFor(
      () =>
        session.execute(
          'return document.querySelectorAll(".import-row").length === arguments[0];',
          index + 1,
        ),
      {
        what: `${folder} in the import list`,
      },
    );
  }
  await clickButton(session, "Next →");
  await click(session, '[role="radio"]', method);
}

// Imports `folders` as scanFolder does and starts the scan without waiting for it.
export async function startFolderScan(session, folders, method) {
  await configureFolderScan(session, folders, method);
  await clickButton(session, "Start Scan");
}

// Resolves once the scan has ended and its final list shows with its marks.
export async function waitForScanEnd(session) {
  // "Remove Selected" takes the place of "✕ Cancel" once the scan has ended.
  await waitFor(
    () =>
      session.execute('return !!document.querySelector(".remove-selected");'),
    {
      timeout: 20000,
      what: "the scan to end",
    },
  );
  // The automatic marks come with the final list (each test's list has a copy to mark).
  await waitFor(
    () =>
      session.execute(
        'return !!document.querySelector(".remove-selected-button:enabled, .results-empty");',
      ),
    { what: "the final list with its marks" },
  );
  // The progress strip folds away and the list fades in once the scan ends;
  // until they are done the controls below the strip still move, and a click
  // aimed at one of them can land beside it.
  await waitFor(
    () =>
      session.execute(
        `return document.getAnimations().every((animation) =>
           animation.playState !== 'running' || animation.effect?.getTiming().iterations === Infinity);`,
      ),
    { what: "the results screen to settle" },
  );
}

// The listed groups, in order: for each its files' full paths and marks (and,
// for a protected file, the reason its row gives).
// The virtualised list draws its cards over a few frames; with few groups
// all of them fit, so the list is read once there is a card per cluster.
export function resultList(session) {
  return waitFor(
    () =>
      session.execute(`
        const clusters = Number(/(\\d+) CLUSTERS/.exec(document.querySelector('.analysis-summary').textContent)[1]);
        const cards = [...document.querySelectorAll('.group-card')];
        if (cards.length !== clusters) return null;
        // A protected file's row has a lock instead of a check box.
        return cards.map((card) =>
          [...card.querySelectorAll('input.file-check, img.file-lock')].map((control) =>
            control.matches('img')
              ? { path: control.alt.replace(/^Protected: /, ''), marked: false, protection: control.title }
              : { path: control.getAttribute('aria-label').replace(/^Mark /, ''), marked: control.checked }));`),
    { what: "a card for every cluster" },
  );
}

// Opens "Remove Selected" and chooses `entry`; resolves with what the
// confirmation shows (its destination is null but for a move).
export async function openConfirmation(session, entry) {
  await clickButton(session, /^Remove Selected/);
  await click(session, '[role="menuitem"]', entry);
  await waitFor(
    () => session.execute('return !!document.querySelector(".confirm-title");'),
    {
      what: "the confirmation",
    },
  );
  return {
    title: await textOf(session, ".confirm-title"),
    description: await textOf(session, ".confirm-description"),
    destination: await textOf(session, ".confirm-destination-path"),
  };
}

// Opens "Remove Selected", chooses `entry` and answers the confirmation
// with `button`; resolves with what the confirmation showed.
export async function removeMarked(session, entry, button) {
  const shown = await openConfirmation(session, entry);
  await clickButton(session, button);
  return shown;
}

// Chooses `entry` ("Keep Oldest", "Keep Newest", ...) of the Smart Select
// menu. A menu that does not open fails here, saying where the focus is.
export async function smartSelect(session, entry) {
  await clickButton(session, /^Smart Select/);
  await waitFor(
    async () => {
      const state = await session.execute(
        `const button = document.querySelector('.smart-select-button');
         return { open: button?.getAttribute('aria-expanded') === 'true',
                  focus: document.activeElement?.outerHTML.slice(0, 120) ?? null };`,
      );
      if (state.open) return true;
      throw new Error(`the menu is closed; the focus is on ${state.focus}`);
    },
    { what: "the Smart Select menu to open" },
  );
  await click(session, '[role="menuitem"]', entry);
}

// Ticks or unticks the row of the file `path` in the result list.
export const toggleMark = (session, path) =>
  click(session, "input.file-check", `Mark ${path}`);

// The lines of the notice headed `heading` ("Files Skipped", "Files Left in
// Place"), each "path — reason", in order; [] when it is not shown.
export const noticeEntries = (session, heading) =>
  session.execute(
    `const note = [...document.querySelectorAll('[role="note"]')].find((n) => n.getAttribute('aria-label') === arguments[0]);
     return note ? [...note.querySelectorAll('li')].map((line) => line.textContent) : [];`,
    heading,
  );

// Waits until no modal is left: the confirmation is replaced by the progress
// overlay in the click's own update, and the overlay goes with the answer.
export async function waitForNoModal(session, what) {
  await waitFor(
    () => session.execute('return !document.querySelector("[role=dialog]");'),
    {
      timeout: 20000,
      what,
    },
  );
}

export const footerMessage = (session) =>
  session.execute(
    'return document.querySelector(".footer-error")?.textContent ?? "";',
  );

export const markedCounter = (session) => textOf(session, ".selection-count");

// The line that says what the last file action did; null while none is shown.
export const outcomeLine = (session) =>
  session.execute(
    'return document.querySelector(".action-outcome-text")?.textContent ?? null;',
  );

// Opens the last action's "Details", reads each failed file as "path — reason"
// in order, and closes it again.
export async function outcomeDetails(session) {
  await clickButton(session, "Details");
  const entries = await waitFor(
    () =>
      session.execute(`
        const list = document.querySelector('.outcome-details-list');
        return list && [...list.querySelectorAll('li')].map((line) =>
          line.querySelector('.outcome-details-path').textContent + ' — ' +
          line.querySelector('.outcome-details-reason').textContent);`),
    { what: "the details of the last action" },
  );
  await click(session, ".outcome-details button", "Close");
  await waitForNoModal(session, "the details to close");
  return entries;
}
