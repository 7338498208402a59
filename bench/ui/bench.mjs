// The results-list benchmark on the real application (run through
// bench/ui/run.sh, which builds the app and provides the display and bus).
// Each run launches the app, imports the generated folder through the folder
// dialog, starts a Deep Content Scan and measures in the page (page-probe.js):
// the longest task while batches stream in, the time from the scan's answer to
// the final list on screen, and two scrolls of the list. Medians of the runs
// are printed and written to the results file.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { launchApp } from '../../e2e/lib/app.mjs';
import { click, clickButton, pickFolder, waitForMainWindow } from '../../e2e/lib/ui.mjs';
import { sleep, waitFor } from '../../e2e/lib/webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    work: { type: 'string', default: '/tmp/twinsweep-bench/ui' },
    results: { type: 'string', default: join(here, 'results.md') },
    runs: { type: 'string', default: '3' },
    pairs: { type: 'string', default: '25000' },
    // Shorter scrolls and the page's timelines, for finding where time goes.
    frames: { type: 'string', default: '200' },
    debug: { type: 'boolean', default: false },
  },
});
const pairs = Number(options.pairs);
const runs = Number(options.runs);
const probe = readFileSync(join(here, 'page-probe.js'), 'utf8');

// Targets for the results list.
const TASK_LIMIT_MS = 200;
const FINAL_LIMIT_MS = 1000;
// "Smooth": at least 50 frames a second on average and no hitch over 100 ms.
const SMOOTH_AVERAGE_MS = 20;
const SMOOTH_GAP_MS = 100;
const TOP_TO_BOTTOM_STEPS = Number(options.frames);
const WHEEL_FRAMES = Number(options.frames);
const IDLE_FRAMES = 120;

// Under Xvfb there is no GPU: WebKitGTK's default accelerated compositing runs
// on a software GL and dominates every repaint. Each run measures the app as it
// starts by default and again with compositing off (CPU painting), which tells
// the list's own cost apart from that of the GL emulation.
const MODES = [
  { name: 'default rendering', env: {} },
  { name: 'compositing off (WEBKIT_DISABLE_COMPOSITING_MODE=1)', env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } },
];

// `pairs` pairs of distinct tiny contents: a/NNN/pair-I.txt and b/NNN/pair-I.txt
// share "pair I". Written once; a stamp names what the tree holds.
function ensureTree(work) {
  const root = join(work, 'tree');
  const stamp = join(work, 'tree.stamp');
  const plan = `pairs=${pairs} layout=1`;
  if (existsSync(stamp) && readFileSync(stamp, 'utf8') === plan) return root;
  rmSync(stamp, { force: true });
  rmSync(root, { recursive: true, force: true });
  const started = Date.now();
  for (const side of ['a', 'b']) {
    for (let i = 0; i < pairs; i += 1) {
      const folder = join(root, side, String(Math.floor(i / 500)).padStart(3, '0'));
      if (i % 500 === 0) mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, `pair-${i}.txt`), `pair ${i}\n`);
    }
  }
  writeFileSync(stamp, plan);
  console.log(`generated ${2 * pairs} files in ${root} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  return root;
}

async function pageState(session) {
  return session.execute('return JSON.parse(JSON.stringify(window.__bench));');
}

// Polls the page once a second (few enough not to disturb what is measured).
async function waitInPage(session, predicate, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await pageState(session);
    if (state.error) throw new Error(`${what}: ${state.error}`);
    if (predicate(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(1000);
  }
}

async function oneRun(root, index, mode) {
  delete process.env.WEBKIT_DISABLE_COMPOSITING_MODE;
  // The driver, and the app it starts, inherit this environment.
  Object.assign(process.env, mode.env);
  const app = await launchApp();
  try {
    const { session } = app;
    await waitForMainWindow();
    await clickButton(session, 'Scan Folder');
    await clickButton(session, 'Browse Folder');
    await pickFolder(root);
    await waitFor(() => session.execute('return !!document.querySelector(".import-row");'), {
      timeout: 30000,
      what: 'the folder in the import list',
    });
    await clickButton(session, 'Next →');
    await click(session, '[role="radio"]', 'Deep Content Scan');
    const installed = await session.execute(probe, pairs, pairs);
    if (installed !== 'installed') throw new Error(`page probe: ${installed}`);
    await clickButton(session, 'Start Scan');

    await waitInPage(session, (s) => s.finalShownAt !== null, 300000, 'the final list');
    // Past the list's 700 ms fade-in and the first icons.
    await sleep(2000);
    await session.execute('window.__bench.scroll("idle", arguments[0]);', IDLE_FRAMES);
    await waitInPage(session, (s) => s.scrolls['scroll-idle']?.done, 120000, 'the idle frames');
    await session.execute('window.__bench.scroll("wheel", arguments[0]);', WHEEL_FRAMES);
    await waitInPage(session, (s) => s.scrolls['scroll-wheel']?.done, 120000, 'the wheel scroll');
    await session.execute('window.__bench.scroll("topToBottom", arguments[0]);', TOP_TO_BOTTOM_STEPS);
    const state = await waitInPage(session, (s) => s.scrolls['scroll-topToBottom']?.done, 120000, 'the scroll to the end');

    const stream = state.phases.stream;
    const final = state.phases.final;
    const scrollFigures = (name) => {
      const phase = state.phases[name];
      return {
        maxGap: phase.maxFrameGap,
        avgInterval: (phase.end - phase.start) / Math.max(1, phase.frames),
        fps: (1000 * phase.frames) / (phase.end - phase.start),
        maxTask: phase.maxTimerGap,
        ...state.scrolls[name],
      };
    };
    const figures = {
      scanMs: state.answerAt - state.sentAt,
      streamTask: stream.maxTimerGap,
      // No frame at all while batches stream in: the gap spans the stream.
      streamFrameGap: stream.frames > 0 ? stream.maxFrameGap : stream.end - stream.start,
      streamFrames: stream.frames,
      batchSpan: state.batchTimes.length ? state.batchTimes.at(-1) - state.batchTimes[0] : 0,
      listedChanges: state.listedTimes.length,
      streamLongTask: stream.maxLongTask,
      batchEvents: state.batchEvents,
      batchGroups: state.batchGroups,
      groupsShownAtAnswer: state.groupsShownAtAnswer,
      replyChars: state.replyChars,
      answerToCommit: state.finalCommitAt - state.answerAt,
      answerToShown: state.finalShownAt - state.answerAt,
      finalTask: final.maxTimerGap,
      finalFrameGap: final.maxFrameGap,
      idle: scrollFigures('scroll-idle'),
      wheel: scrollFigures('scroll-wheel'),
      topToBottom: scrollFigures('scroll-topToBottom'),
      longTaskApi: state.longTaskApi,
    };
    if (options.debug) {
      const spread = (times) => (times.length ? `${times.length}, from ${times[0]} to ${times.at(-1)} ms` : 'none');
      console.log(`batches: ${spread(state.batchTimes)}`);
      console.log(`listed count changes [ms, count]: ${JSON.stringify(state.listedTimes)}`);
      console.log(`timer gaps over 100 ms [phase, start ms, length ms]: ${JSON.stringify(state.gaps)}`);
    }
    if (figures.topToBottom.lastPosition !== pairs) {
      throw new Error(`the scroll ended at group ${figures.topToBottom.lastPosition}, not ${pairs}`);
    }
    console.log(`run ${index}, ${mode.name}: ${JSON.stringify(figures, (key, value) => (typeof value === 'number' ? Math.round(value * 10) / 10 : value))}`);
    return figures;
  } finally {
    await app.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${Math.round(value)} ms`;
const verdict = (met) => (met ? 'target met' : 'target missed');

function table(all) {
  const pick = (path) => all.map((run) => path.split('.').reduce((value, key) => value[key], run));
  const row = (label, path, format, target, met) => {
    const values = pick(path);
    const middle = median(values);
    return { label, middle, text: `| ${label} | ${format(middle)} | ${values.map(format).join(', ')} | ${target} | ${met === null ? '' : verdict(met(middle))} |` };
  };
  const smooth = (prefix) => [
    row(`${prefix}: largest frame gap`, `${prefix}.maxGap`, ms, `≤ ${SMOOTH_GAP_MS} ms`, (v) => v <= SMOOTH_GAP_MS),
    row(`${prefix}: average frame interval`, `${prefix}.avgInterval`, (v) => `${v.toFixed(1)} ms`, `≤ ${SMOOTH_AVERAGE_MS} ms`, (v) => v <= SMOOTH_AVERAGE_MS),
    row(`${prefix}: frames per second`, `${prefix}.fps`, (v) => v.toFixed(1), '', null),
    row(`${prefix}: longest task (timer heartbeat)`, `${prefix}.maxTask`, ms, '', null),
  ];
  const rows = [
    row('(a) longest task while batches stream in (timer heartbeat)', 'streamTask', ms, `≤ ${TASK_LIMIT_MS} ms`, (v) => v <= TASK_LIMIT_MS),
    row('(a) largest frame gap while batches stream in (rAF heartbeat)', 'streamFrameGap', ms, '', null),
    row('(a) frames drawn while batches stream in', 'streamFrames', String, '', null),
    row('(a) first to last duplicates-batch event reaching the page', 'batchSpan', ms, '', null),
    row('(a) updates of the listed count while batches stream in', 'listedChanges', String, '', null),
    row('(b) scan answer to final list drawn', 'answerToShown', ms, `≤ ${FINAL_LIMIT_MS} ms`, (v) => v <= FINAL_LIMIT_MS),
    row('(b) scan answer to final list committed', 'answerToCommit', ms, '', null),
    row('(b) longest task from the answer to the final list (timer heartbeat)', 'finalTask', ms, '', null),
    ...smooth('topToBottom'),
    ...smooth('wheel'),
    row('idle list (no scrolling): average frame interval', 'idle.avgInterval', (v) => `${v.toFixed(1)} ms`, '', null),
    row('idle list (no scrolling): largest frame gap', 'idle.maxGap', ms, '', null),
    row('scan time (scan_duplicates sent to answered)', 'scanMs', ms, '', null),
    row('duplicates-batch events', 'batchEvents', String, '', null),
    row('groups listed when the answer came', 'groupsShownAtAnswer', String, '', null),
    row('reply size (characters)', 'replyChars', String, '', null),
  ];
  return [
    '| figure | median | runs | target | |',
    '|---|---|---|---|---|',
    ...rows.map((entry) => entry.text),
  ];
}

function report(byMode, root) {
  const commit = execFileSync('git', ['-C', here, 'log', '-1', '--format=%h %s'], { encoding: 'utf8' }).trim();
  const dirty = execFileSync('git', ['-C', here, 'status', '--porcelain', '--', '../../ui/src', '../../src', '../../shell'], { encoding: 'utf8' }).trim();
  const lines = [
    '## Results list benchmark',
    '',
    `- Date: ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC`,
    `- Source: commit ${commit}${dirty ? ' (with uncommitted changes in ui/src, src or shell)' : ''}`,
    `- Machine: ${cpus()[0]?.model ?? 'unknown CPU'}, ${cpus().length} cores, load average at end ${loadavg()[0].toFixed(2)}; Xvfb 1280x1024, WebKitGTK through WebKitWebDriver`,
    `- Tree: ${pairs} pairs of distinct tiny files (${2 * pairs} files, 7 to 11 bytes) in ${root}; Deep Content Scan of the folder picked in the folder dialog`,
    `- ${runs} runs, each a fresh app launch; the figure is the median, then each run's value`,
    `- Long Tasks API in the page: ${byMode[0].runs[0].longTaskApi ? 'available (not used for the figures)' : 'not available'}; tasks are measured with a 4 ms setTimeout heartbeat (largest gap between ticks), frames with a requestAnimationFrame heartbeat`,
    '- (a) from the scan_duplicates call to its reply reaching the page; (b) from that reply to the first frame drawn after the commit that shows every group, the automatic marks and "Remove Selected" enabled',
    `- topToBottom: the list's scroller moved from the top to the end in ${TOP_TO_BOTTOM_STEPS} equal steps, one a frame (as a dragged scroll bar), until the last group is drawn; wheel: ${WHEEL_FRAMES} frames of 120 px each from the top; idle: ${IDLE_FRAMES} frames of the list at rest, for comparison`,
    `- Smooth is taken as an average frame interval of at most ${SMOOTH_AVERAGE_MS} ms and no frame gap over ${SMOOTH_GAP_MS} ms`,
    '- Each run measures the app twice: as it starts by default (accelerated compositing, which under Xvfb runs on a software GL) and with WEBKIT_DISABLE_COMPOSITING_MODE=1 (CPU painting)',
    ...byMode.flatMap(({ mode, runs: all }) => ['', `### ${mode.name}`, '', ...table(all)]),
    '',
  ];
  return lines.join('\n');
}

const root = ensureTree(options.work);
const byMode = MODES.map((mode) => ({ mode, runs: [] }));
for (let index = 1; index <= runs; index += 1) {
  for (const entry of byMode) entry.runs.push(await oneRun(root, index, entry.mode));
}
const text = report(byMode, root);
writeFileSync(options.results, text);
console.log(`\n${text}`);
console.log(`written to ${options.results}`);
