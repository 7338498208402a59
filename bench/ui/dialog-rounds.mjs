// Fifty rounds of the folder dialog in the real application, as a person
// goes through it: "Browse Folder" (then "+ Add Folders"), the path typed,
// Open, and a click on the window at once. For each round, measured from the
// moment the dialog is gone from the screen:
// - paint: until the page draws its next frame (requestAnimationFrame);
// - row: until the chosen folder is listed and drawn;
// - click: how long the click sent right after waits before the page gets it;
// - gap: the longest pause between two frames in the 2 s after;
// - task: the longest pause of a 4 ms timer in the page then (its longest
//   task);
// - call: the longest round trip of shell calls made one after the other in
//   those 2 s, each answered on the application's main loop: how long that
//   loop, which also takes the clicks and draws the window, was held up.
// Prints each round and the median, 95th percentile and maximum of each.
//
//   bench/ui/dialog-rounds.sh [--rounds N] [--folder PATH] [--history N]
//
// --history N starts the application with a recently-used list of N files
// (the desktop's own history, which GTK's file dialog reads and adds to).
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { launchApp } from '../../e2e/lib/app.mjs';
import { clickButton, waitForMainWindow } from '../../e2e/lib/ui.mjs';
import { waitFor } from '../../e2e/lib/webdriver.mjs';
import { dialogWindows, focus, geometry, key, type, visibleWindows, xdotool } from '../../e2e/lib/xdotool.mjs';

const { values: options } = parseArgs({
  options: {
    rounds: { type: 'string', default: '50' },
    folder: { type: 'string' },
    history: { type: 'string', default: '0' },
  },
});
const ROUNDS = Number(options.rounds);
const SETTLE_MS = 2000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// On the page's clock, which is the wall clock (Date.now) as the script's is.
const PROBE = `
  if (window.__rounds) return;
  const r = (window.__rounds = { frames: [], ticks: [], clicks: [], rows: [] });
  const tick = () => { r.ticks.push(Date.now()); if (r.ticks.length > 40000) r.ticks.splice(0, 20000); setTimeout(tick, 4); };
  tick();
  const frame = () => { r.frames.push(Date.now()); if (r.frames.length > 20000) r.frames.splice(0, 10000); requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  document.addEventListener('pointerdown', () => r.clicks.push(Date.now()), true);
  new MutationObserver(() => {
    const rows = document.querySelectorAll('.import-row').length;
    if (rows !== r.rows.at(-1)?.[1]) r.rows.push([Date.now(), rows]);
  }).observe(document.body, { childList: true, subtree: true });
`;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const load = () => loadavg().map((value) => value.toFixed(1)).join(' ');
console.log(`load average at the start: ${load()}`);
const root = mkdtempSync(join(process.env.HOME, 'rounds-'));

// A desktop's history of recently used files, as long as asked: GTK's file
// dialog adds what it opens there.
function writeHistory(entries) {
  const when = new Date().toISOString();
  const entry = (index) => `  <bookmark href="file:///home/someone/documents/project-${index}/report-${index}.odt" added="${when}" modified="${when}" visited="${when}">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:applications>
          <bookmark:application name="LibreOffice" exec="&apos;soffice %u&apos;" modified="${when}" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
`;
  const folder = join(process.env.XDG_DATA_HOME ?? join(process.env.HOME, '.local', 'share'));
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, 'recently-used.xbel'),
    `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
${Array.from({ length: entries }, (_, index) => entry(index)).join('')}</xbel>
`,
  );
}
if (Number(options.history) > 0) writeHistory(Number(options.history));
const app = await launchApp();
const { session } = app;
try {
  await waitForMainWindow();
  await clickButton(session, 'Scan Folder');
  await session.execute(PROBE);
  const [main] = await visibleWindows('^Corvane Twinsweep$');
  const area = await geometry(main);
  const figures = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    // A fresh empty folder each round, or the one given (a large tree makes
    // the size look-up that follows the choice take a while).
    let folder = options.folder;
    if (folder === undefined) {
      folder = join(root, `folder-${round}`);
      mkdirSync(folder);
    }
    await clickButton(session, round === 0 ? 'Browse Folder' : '+ Add Folders');
    const [dialog] = await waitFor(async () => {
      const ids = await dialogWindows();
      return ids.length ? ids : null;
    }, { what: 'the folder dialog' });
    await focus(dialog);
    await key('slash');
    await type(folder.slice(1));
    await sleep(300);
    await key('alt+o');
    await waitFor(async () => !(await visibleWindows()).includes(dialog), { interval: 5, what: 'the dialog to close' });
    const gone = Date.now();
    // A click on the screen's header, where it does nothing; timed from
    // before xdotool starts, which takes a while itself.
    const clicked = Date.now();
    await xdotool('mousemove', String(area.x + 200), String(area.y + 60), 'click', '1');
    // Shell calls one after the other until the window settles: each is
    // answered on the application's main loop, so the longest shows how long
    // that loop was held up (and with it every click and every repaint).
    const call = await session.executeAsync(
      `const [until, done] = arguments;
       let longest = 0;
       const next = () => {
         if (Date.now() >= until) return done(Math.round(longest));
         const start = performance.now();
         window.__shell.call('app:name', {}).then(() => {
           longest = Math.max(longest, performance.now() - start);
           setTimeout(next, 10);
         });
       };
       next();`,
      gone + SETTLE_MS,
    );
    const probe = await session.execute('return window.__rounds;');
    const after = (times, from) => times.find((at) => at >= from);
    const frames = probe.frames.filter((at) => at >= gone && at <= gone + SETTLE_MS);
    const rowAt = probe.rows.find(([, rows]) => rows === round + 1)?.[0];
    const rowDrawn = rowAt === undefined ? undefined : after(probe.frames, rowAt);
    const gaps = frames.slice(1).map((at, index) => at - frames[index]);
    const ticks = probe.ticks.filter((at) => at >= gone && at <= gone + SETTLE_MS);
    const tickGaps = ticks.slice(1).map((at, index) => at - ticks[index]);
    figures.push({
      round: round + 1,
      paint: (after(probe.frames, gone) ?? Infinity) - gone,
      row: rowDrawn === undefined ? Infinity : Math.max(0, rowDrawn - gone),
      click: (after(probe.clicks, clicked) ?? Infinity) - clicked,
      gap: gaps.length ? Math.max(...gaps) : Infinity,
      task: tickGaps.length ? Math.max(...tickGaps) : Infinity,
      call,
    });
    console.log(JSON.stringify(figures.at(-1)));
  }
  console.log(`load average at the end: ${load()}`);
  console.log('\nms after the dialog closed   median   p95   max');
  for (const name of ['paint', 'row', 'click', 'gap', 'task', 'call']) {
    const values = figures.map((figure) => figure[name]);
    console.log(
      `${name.padEnd(28)} ${String(quantile(values, 0.5)).padStart(6)} ${String(quantile(values, 0.95)).padStart(5)} ${String(Math.max(...values)).padStart(5)}`,
    );
  }
} finally {
  await app.close();
}
