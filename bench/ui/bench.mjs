// The results-list benchmark on the real application (run through
// bench/ui/run.sh, which builds the app and provides the display and bus).
// Each run launches the app, imports the generated folder through the folder
// dialog, starts a Deep Content Scan and measures in the page (page-probe.js):
// the longest task while batches stream in, the time from the scan's answer to
// the final list on screen, and two scrolls of the list. Medians of the runs
// are printed and written to the results file.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { binary, launchApp } from '../../e2e/lib/app.mjs';
import { click, clickButton, pickFolder, saveAs, waitForMainWindow, waitForNoModal } from '../../e2e/lib/ui.mjs';
import { sleep, waitFor } from '../../e2e/lib/webdriver.mjs';
import { visibleWindows } from '../../e2e/lib/xdotool.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    work: { type: 'string', default: '/tmp/twinsweep-bench/ui' },
    results: { type: 'string', default: join(here, 'results.md') },
    runs: { type: 'string', default: '3' },
    // Sizes of the tree, comma-separated: each is measured in turn.
    pairs: { type: 'string', default: '25000,100000' },
    cli: { type: 'string', default: process.env.TWINSWEEP_CLI ?? 'build-e2e/src/cli/twinsweep-cli' },
    // Shorter scrolls and the page's timelines, for finding where time goes.
    frames: { type: 'string', default: '200' },
    // Report formats exported after the scrolls, comma-separated (none: '').
    exports: { type: 'string', default: 'CSV,PDF' },
    debug: { type: 'boolean', default: false },
  },
});
const sizes = options.pairs.split(',').map(Number);
const exportFormats = options.exports.split(',').filter(Boolean);
let pairs = sizes[0];
const runs = Number(options.runs);
const probe = readFileSync(join(here, 'page-probe.js'), 'utf8');

// Targets for the results list.
const TASK_LIMIT_MS = 100;
const FINAL_LIMIT_MS = 1000;
const START_TO_MARKED_RATIO = 1.3;
const TOGGLE_LIMIT_MS = 50;
const TOGGLES = 10;
const MEMORY_LIMIT_MIB = 1024;
const CSV_LIMIT_MS = 1000;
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
  const root = join(work, `tree-${pairs}`);
  const stamp = join(work, `tree-${pairs}.stamp`);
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

// The CLI's deep scan of the same tree, JSON to /dev/null: the engine's own
// time, the baseline of "Start Scan" to the marked list. Median of 3.
function cliDeepScan(root) {
  const times = [];
  for (let i = 0; i < 3; i += 1) {
    const started = process.hrtime.bigint();
    execFileSync(options.cli, ['scan', '--deep', '--json', root], { stdio: ['ignore', 'ignore', 'inherit'], maxBuffer: 1 << 30 });
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  return median(times);
}

// Proportional set size in MiB of the app's process and of its WebKit web
// process (the app's child whose name says so).
function memoryMiB() {
  const exe = realpathSync(binary);
  const pss = (pid) => {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) / 1024 : 0;
  };
  const processes = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map((pid) => {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
        let path = '';
        try {
          path = realpathSync(`/proc/${pid}/exe`);
        } catch {
          // not ours to read
        }
        return { pid, ppid, path, name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) };
      } catch {
        return null;
      }
    })
    .filter(Boolean);
  const apps = processes.filter((entry) => entry.path === exe);
  if (apps.length !== 1) return { app: NaN, web: NaN };
  const web = processes.filter((entry) => entry.ppid === apps[0].pid && entry.name.startsWith('WebKitWebProces'));
  return { app: pss(apps[0].pid), web: web.reduce((sum, entry) => sum + pss(entry.pid), 0) };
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

// Exports the list as `format` (CSV or PDF) through the menu and the save
// dialog, into the work folder; the page times the steps (page-probe.js).
async function exportReport(session, format, work) {
  const target = join(work, `report.${format.toLowerCase()}`);
  rmSync(target, { force: true });
  await clickButton(session, /^(CSV|PDF) Export/);
  await click(session, '[role="menuitem"]', `Export as ${format}`);
  await waitFor(() => visibleWindows('^Save Report$').then((ids) => ids.length === 1), {
    timeout: 900000,
    what: `the Save Report dialog of the ${format} export`,
  });
  await saveAs(target);
  await waitInPage(session, (s) => s.exports[format]?.writtenAt != null, 300000, `the ${format} file written`);
  await waitForNoModal(session, `the ${format} export to end`);
  rmSync(target, { force: true });
}

async function oneRun(root, index, mode, cliMs) {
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

    await waitInPage(session, (s) => s.finalShownAt !== null, 600000, 'the final list');
    // Past the list's 700 ms fade-in and the first icons.
    await sleep(2000);
    const memory = memoryMiB();
    await session.execute('window.__bench.toggle(arguments[0]);', TOGGLES);
    await waitInPage(session, (s) => s.togglesDone, 120000, 'the toggles');
    await session.execute('window.__bench.scroll("idle", arguments[0]);', IDLE_FRAMES);
    await waitInPage(session, (s) => s.scrolls['scroll-idle']?.done, 120000, 'the idle frames');
    await session.execute('window.__bench.scroll("wheel", arguments[0]);', WHEEL_FRAMES);
    await waitInPage(session, (s) => s.scrolls['scroll-wheel']?.done, 120000, 'the wheel scroll');
    await session.execute('window.__bench.scroll("topToBottom", arguments[0]);', TOP_TO_BOTTOM_STEPS);
    await waitInPage(session, (s) => s.scrolls['scroll-topToBottom']?.done, 120000, 'the scroll to the end');
    for (const format of exportFormats) await exportReport(session, format, options.work);
    const state = await pageState(session);
    const exported = (format) =>
      state.exports[format] ?? { clickAt: NaN, saveAskedAt: NaN, saveAnsweredAt: NaN, writtenAt: NaN, pieces: NaN };
    const noPhase = { maxTimerGap: NaN, maxFrameGap: NaN, frames: NaN };
    const exportPhase = (format) => state.phases[`export-${format}`] ?? noPhase;
    const writePhase = (format) => state.phases[`write-${format}`] ?? noPhase;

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
      startToMarked: state.finalShownAt - state.startClickAt,
      cliMs,
      startRatio: (state.finalShownAt - state.startClickAt) / cliMs,
      toggleMedian: median(state.toggles),
      toggleMax: Math.max(...state.toggles),
      appMiB: memory.app,
      webMiB: memory.web,
      totalMiB: memory.app + memory.web,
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
      csvBuild: exported('CSV').saveAskedAt - exported('CSV').clickAt,
      csvWrite: exported('CSV').writtenAt - exported('CSV').saveAnsweredAt,
      csvTotal:
        exported('CSV').saveAskedAt - exported('CSV').clickAt + (exported('CSV').writtenAt - exported('CSV').saveAnsweredAt),
      csvWriteTask: writePhase('CSV').maxTimerGap,
      csvPieces: exported('CSV').pieces,
      pdfBuild: exported('PDF').saveAskedAt - exported('PDF').clickAt,
      pdfWrite: exported('PDF').writtenAt - exported('PDF').saveAnsweredAt,
      pdfTask: exportPhase('PDF').maxTimerGap,
      pdfFrameGap: exportPhase('PDF').maxFrameGap,
      pdfFrames: exportPhase('PDF').frames,
      pdfWriteTask: writePhase('PDF').maxTimerGap,
      pdfWriteFrameGap: writePhase('PDF').maxFrameGap,
      pdfPieces: exported('PDF').pieces,
    };
    if (options.debug) {
      const spread = (times) => (times.length ? `${times.length}, from ${times[0]} to ${times.at(-1)} ms` : 'none');
      console.log(`batches: ${spread(state.batchTimes)}`);
      console.log(`listed count changes [ms, count]: ${JSON.stringify(state.listedTimes)}`);
      console.log(`timer gaps over 100 ms [phase, start ms, length ms]: ${JSON.stringify(state.gaps)}`);
      const moments = Object.entries(state.exports).map(([format, moment]) => [
        format,
        ...[moment.clickAt, moment.saveAskedAt, moment.saveAnsweredAt, moment.writtenAt].map((t) =>
          t == null ? null : Math.round(t - state.sentAt),
        ),
      ]);
      console.log(`exports [format, menu choice, save asked, save answered, written ms]: ${JSON.stringify(moments)}`);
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
  const mib = (v) => `${Math.round(v)} MiB`;
  const rows = [
    row('"Start Scan" clicked to the marked final list drawn', 'startToMarked', ms, '', null),
    row('CLI deep scan of the same tree (median of 3, before the launches)', 'cliMs', ms, '', null),
    row('"Start Scan" to the marked list, against the CLI', 'startRatio', (v) => `${v.toFixed(2)}x`, `≤ ${START_TO_MARKED_RATIO}x`, (v) => v <= START_TO_MARKED_RATIO),
    row(`one mark toggled to the counter drawn (median of ${TOGGLES})`, 'toggleMedian', ms, `≤ ${TOGGLE_LIMIT_MS} ms`, (v) => v <= TOGGLE_LIMIT_MS),
    row(`one mark toggled to the counter drawn (slowest of ${TOGGLES})`, 'toggleMax', ms, `≤ ${TOGGLE_LIMIT_MS} ms`, (v) => v <= TOGGLE_LIMIT_MS),
    row('memory (PSS), application process', 'appMiB', mib, '', null),
    row('memory (PSS), web process', 'webMiB', mib, '', null),
    row('memory (PSS), both', 'totalMiB', mib, `< ${MEMORY_LIMIT_MIB} MiB`, (v) => v < MEMORY_LIMIT_MIB),
    row('(a) longest task while batches stream in (timer heartbeat)', 'streamTask', ms, `≤ ${TASK_LIMIT_MS} ms`, (v) => v <= TASK_LIMIT_MS),
    row('(a) largest frame gap while batches stream in (rAF heartbeat)', 'streamFrameGap', ms, '', null),
    row('(a) frames drawn while batches stream in', 'streamFrames', String, '', null),
    row('(a) first to last duplicates-batch event reaching the page', 'batchSpan', ms, '', null),
    row('(a) updates of the listed count while batches stream in', 'listedChanges', String, '', null),
    row('(b) scan answer to final list drawn', 'answerToShown', ms, `≤ ${FINAL_LIMIT_MS} ms`, (v) => v <= FINAL_LIMIT_MS),
    row('(b) scan answer to final list committed', 'answerToCommit', ms, '', null),
    row('(b) longest task from the answer to the final list, automatic marks included (timer heartbeat)', 'finalTask', ms, `≤ ${TASK_LIMIT_MS} ms`, (v) => v <= TASK_LIMIT_MS),
    ...smooth('topToBottom'),
    ...smooth('wheel'),
    row('idle list (no scrolling): average frame interval', 'idle.avgInterval', (v) => `${v.toFixed(1)} ms`, '', null),
    row('idle list (no scrolling): largest frame gap', 'idle.maxGap', ms, '', null),
    row('CSV export: menu choice to the save dialog (the rows are built after it)', 'csvBuild', ms, '', null),
    row('CSV export: name given to the file written (rows built and written, to the last piece answered)', 'csvWrite', ms, '', null),
    row('CSV export: both together', 'csvTotal', ms, `< ${CSV_LIMIT_MS} ms`, (v) => v < CSV_LIMIT_MS),
    row('CSV export: longest task while it is built and written (timer heartbeat)', 'csvWriteTask', ms, `≤ ${TASK_LIMIT_MS} ms`, (v) => v <= TASK_LIMIT_MS),
    row('CSV export: write messages (pieces)', 'csvPieces', String, '', null),
    row('PDF export: menu choice to the save dialog (built in the worker)', 'pdfBuild', ms, '', null),
    row('PDF export: name given to the file written', 'pdfWrite', ms, '', null),
    row('PDF export: longest task while it builds (timer heartbeat)', 'pdfTask', ms, `≤ ${TASK_LIMIT_MS} ms`, (v) => v <= TASK_LIMIT_MS),
    row('PDF export: largest frame gap while it builds (rAF heartbeat)', 'pdfFrameGap', ms, '', null),
    row('PDF export: frames drawn while it builds', 'pdfFrames', String, '', null),
    row('PDF export: longest task while it is written (timer heartbeat)', 'pdfWriteTask', ms, `≤ ${TASK_LIMIT_MS} ms`, (v) => v <= TASK_LIMIT_MS),
    row('PDF export: largest frame gap while it is written (rAF heartbeat)', 'pdfWriteFrameGap', ms, '', null),
    row('PDF export: write messages (pieces)', 'pdfPieces', String, '', null),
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

function report(sections, loadAtStart) {
  const commit = execFileSync('git', ['-C', here, 'log', '-1', '--format=%h %s'], { encoding: 'utf8' }).trim();
  const dirty = execFileSync('git', ['-C', here, 'status', '--porcelain', '--', '../../ui/src', '../../src', '../../shell'], { encoding: 'utf8' }).trim();
  const first = sections[0].byMode[0].runs[0];
  const lines = [
    '## Results list benchmark',
    '',
    `- Date: ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC`,
    `- Source: commit ${commit}${dirty ? ' (with uncommitted changes in ui/src, src or shell)' : ''}`,
    `- Machine: ${cpus()[0]?.model ?? 'unknown CPU'}, ${cpus().length} cores shared with other work, load average ${loadAtStart.toFixed(2)} at the start and ${loadavg()[0].toFixed(2)} at the end; Xvfb 1280x1024, WebKitGTK through WebKitWebDriver`,
    `- Exports: after the scrolls, ${exportFormats.length ? exportFormats.map((format) => `"Export as ${format}"`).join(' and then ') : 'none'} from the footer menu, each saved through the native save dialog into the work folder; a report has a row per file (2N rows); a format not exported shows NaN`,
    `- Trees: N pairs of distinct tiny files (2N files, 7 to 11 bytes, N duplicate groups) in ${options.work}/tree-N; Deep Content Scan of the folder picked in the folder dialog`,
    `- ${runs} run(s) per size and rendering, each a fresh app launch; the figure is the median, then each run's value`,
    `- Long Tasks API in the page: ${first.longTaskApi ? 'available (not used for the figures)' : 'not available'}; tasks are measured with a 4 ms setTimeout heartbeat (largest gap between ticks), frames with a requestAnimationFrame heartbeat`,
    '- "Start Scan" to the marked list: from the click to the first frame drawn after the commit that shows every group, the automatic marks and "Remove Selected" enabled; its baseline is `twinsweep-cli scan --deep --json` of the same tree (output to /dev/null), timed just before the launches',
    '- (a) from the scan_duplicates call to its reply reaching the page; (b) from that reply to the marked final list drawn',
    `- toggle: a click on the first file's checkbox until the footer's "Items Marked" count has changed and the next frame is drawn, ${TOGGLES} times, after the list has settled`,
    '- memory: proportional set size (smaps_rollup) of the application process and of its WebKit web process, read once the final list has settled',
    `- topToBottom: the list's scroller moved from the top to the end in ${TOP_TO_BOTTOM_STEPS} equal steps, one a frame (as a dragged scroll bar), until the last group is drawn; wheel: ${WHEEL_FRAMES} frames of 120 px each from the top; idle: ${IDLE_FRAMES} frames of the list at rest, for comparison`,
    `- Smooth is taken as an average frame interval of at most ${SMOOTH_AVERAGE_MS} ms and no frame gap over ${SMOOTH_GAP_MS} ms`,
    '- Each run measures the app twice: as it starts by default (accelerated compositing, which under Xvfb runs on a software GL) and with WEBKIT_DISABLE_COMPOSITING_MODE=1 (CPU painting)',
    ...sections.flatMap(({ size, byMode }) =>
      byMode.flatMap(({ mode, runs: all }) => ['', `### ${size} groups, ${mode.name}`, '', ...table(all)]),
    ),
    '',
  ];
  return lines.join('\n');
}

const loadAtStart = loadavg()[0];
const sections = [];
for (const size of sizes) {
  pairs = size;
  const root = ensureTree(options.work);
  const cliMs = cliDeepScan(root);
  console.log(`${size} groups: CLI deep scan ${Math.round(cliMs)} ms`);
  const byMode = MODES.map((mode) => ({ mode, runs: [] }));
  for (let index = 1; index <= runs; index += 1) {
    for (const entry of byMode) entry.runs.push(await oneRun(root, index, entry.mode, cliMs));
  }
  sections.push({ size, byMode });
}
const text = report(sections, loadAtStart);
writeFileSync(options.results, text);
console.log(`\n${text}`);
console.log(`written to ${options.results}`);
