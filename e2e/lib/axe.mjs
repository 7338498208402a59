// The axe-core accessibility engine run inside the real web view, against
// the WCAG 2.0 and 2.1 rules of levels A and AA.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const AXE_SOURCE = fileURLToPath(new URL('../../ui/node_modules/axe-core/axe.min.js', import.meta.url));
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

let source;

// The violations axe finds in the page, or in the elements matching `within`;
// each as "rule: what (targets)".
export async function axeViolations(session, { within } = {}) {
  source ??= readFileSync(AXE_SOURCE, 'utf8');
  // Given as the script itself: the page's security policy allows no eval.
  if (!(await session.execute('return !!window.axe;'))) await session.execute(`${source}\nreturn !!window.axe;`);
  // Colours are checked at rest: a card fading in (or a pulsing label) would
  // be measured at whatever opacity the frame had reached. Finite animations
  // jump to their end, endless ones back to the element's own style.
  return session.executeAsync(
    `const [tags, within, done] = arguments;
     for (const animation of document.getAnimations()) {
       if (animation.effect?.getComputedTiming().iterations === Infinity) animation.cancel();
       else animation.finish();
     }
     const context = within ? { include: [...document.querySelectorAll(within)] } : document;
     window.axe
       .run(context, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] })
       .then(
         (results) => done(results.violations.map((violation) =>
           violation.id + ': ' + violation.help + ' (' +
           violation.nodes.map((node) => node.target.join(' ') + (node.failureSummary ? ' — ' + node.failureSummary.replace(/\\s+/g, ' ') : '')).join('; ') + ')')),
         (error) => done(['axe failed: ' + String(error)]));`,
    TAGS,
    within ?? null,
  );
}

export async function assertAccessible(session, what, options) {
  assert.deepEqual(await axeViolations(session, options), [], `accessibility of ${what}`);
}

// Keeps a copy of what `css` belongs to (its closest `part`) the moment it
// first appears, for a look once it has gone: what shows only while work
// runs cannot be held still for a check.
export function keepFirstAppearance(session, css, part) {
  return session.execute(
    `const [css, part] = arguments;
     window.__kept = null;
     const observer = new MutationObserver(() => {
       const found = document.querySelector(css)?.closest(part);
       if (!found) return;
       window.__kept = { copy: found.cloneNode(true), home: found.parentElement };
       observer.disconnect();
     });
     observer.observe(document.body, { childList: true, subtree: true, attributes: true });`,
    css,
    part,
  );
}

// Puts the kept copy back where it was shown, alone there, checks it, and
// takes it out again.
export async function assertKeptAccessible(session, what) {
  const placed = await session.execute(
    `const kept = window.__kept;
     if (!kept || !kept.home.isConnected) return false;
     kept.hidden = [...kept.home.children].filter((child) => child.style.display !== 'none');
     for (const child of kept.hidden) child.style.display = 'none';
     kept.copy.setAttribute('data-kept-copy', '');
     kept.home.append(kept.copy);
     return true;`,
  );
  assert.ok(placed, `${what} was never shown`);
  try {
    await assertAccessible(session, what, { within: '[data-kept-copy]' });
  } finally {
    await session.execute(
      `const kept = window.__kept;
       kept.copy.remove();
       for (const child of kept.hidden) child.style.display = '';
       window.__kept = null;`,
    );
  }
}
