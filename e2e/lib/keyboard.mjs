// The application from the keyboard alone: real key presses through the X
// server to the main window, and the page read to see where focus is.

import { waitFor } from './webdriver.mjs';
import { focus, key, visibleWindows } from './xdotool.mjs';

// Gives the main window the keyboard (after a native dialog has had it).
export async function focusMainWindow() {
  const [main] = await waitFor(
    async () => {
      const ids = await visibleWindows('^Corvane Twinsweep$');
      return ids.length === 1 ? ids : null;
    },
    { timeout: 15000, what: 'the main window' },
  );
  await focus(main);
}

// The accessible name of the focused element as a person hears it: its
// aria-label, or its trimmed text; null when nothing in the page has focus.
export const focusedName = (session) =>
  session.execute(
    `const element = document.activeElement;
     if (!element || element === document.body) return null;
     const labelledBy = element.getAttribute('aria-labelledby');
     if (labelledBy) return document.getElementById(labelledBy)?.textContent.trim() ?? null;
     if (element.hasAttribute('aria-label')) return element.getAttribute('aria-label');
     const copy = element.cloneNode(true);
     for (const hidden of copy.querySelectorAll('[aria-hidden="true"]')) hidden.remove();
     return copy.textContent.trim();`,
  );

// Presses Tab (or Shift+Tab) and waits until focus has moved, since the key
// reaches the page some time after xdotool has sent it; false when it has
// not moved within 5 s.
async function pressTab(session, shift = false) {
  await session.execute('window.__focusBefore = document.activeElement;');
  await key(shift ? 'shift+Tab' : 'Tab');
  return waitFor(() => session.execute('return document.activeElement !== window.__focusBefore;'), {
    timeout: 5000,
    what: 'focus to move on Tab',
  }).catch(() => false);
}

// Presses Tab (or Shift+Tab) until the control named `name` (a string, or a
// RegExp) has focus; fails after `most` presses.
export async function tabTo(session, name, { shift = false, most = 40 } = {}) {
  const matches = (found) => found !== null && (name instanceof RegExp ? name.test(found) : found === name);
  const seen = [];
  for (let presses = 0; presses <= most; presses += 1) {
    const found = await focusedName(session);
    if (matches(found)) return presses;
    seen.push(found);
    await pressTab(session, shift);
  }
  throw new Error(`Tab never reached "${name}"; it went through: ${JSON.stringify(seen)}`);
}

// The names that `count` presses of Tab pass through, in order.
export async function tabWalk(session, count) {
  const names = [];
  for (let presses = 0; presses < count; presses += 1) {
    names.push((await pressTab(session)) ? await focusedName(session) : '(focus did not move)');
  }
  return names;
}

// Presses `keys` and waits until focus is on `name`.
export async function pressAndExpectFocus(session, keys, name, what) {
  await key(keys);
  await waitFor(async () => (await focusedName(session)) === name, {
    timeout: 5000,
    what,
  });
}
