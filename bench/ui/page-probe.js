// Installed in the app's page through WebDriver execute (arguments: the
// expected group and mark counts). Measures on the page's own clock:
// - heartbeats per phase: a requestAnimationFrame loop (frame gaps) and a 4 ms
//   setTimeout loop (its largest gap bounds the longest task, since WebKitGTK
//   may lack the Long Tasks API; that API is used too when present);
// - the moment the scan_duplicates reply reaches the page (the shell's
//   bootstrap is frozen, so the message handler's postMessage is wrapped);
// - the moment the final list is committed and then drawn.
const [expectedGroups, expectedMarks] = arguments;
if (window.__bench) return 'already installed';

const b = {
  phase: null,
  phases: {},
  sentAt: null,
  answerAt: null,
  replyChars: null,
  groupsShownAtAnswer: null,
  finalCommitAt: null,
  finalShownAt: null,
  batchEvents: 0,
  batchGroups: 0,
  longTaskApi: typeof PerformanceObserver !== 'undefined' &&
    (PerformanceObserver.supportedEntryTypes || []).includes('longtask'),
  patched: false,
  scrolls: {},
  // Timer gaps over 100 ms: [phase, start relative to the scan call, length].
  gaps: [],
  // When each duplicates-batch event and each change of the listed count came.
  batchTimes: [],
  listedTimes: [],
  // When "Start Scan" was clicked, and the toggles of one mark (ms each).
  startClickAt: null,
  toggles: [],
  // Report exports by format: when the menu item was clicked, the save
  // dialog asked for (the report built), answered, and the file written
  // (its last piece answered), and the pieces it took.
  exports: {},
  currentExport: null,
  error: null,
};
window.__bench = b;

const now = () => performance.now();
const stats = (name) =>
  (b.phases[name] ??= {
    start: now(),
    end: null,
    frames: 0,
    maxFrameGap: 0,
    maxTimerGap: 0,
    maxLongTask: 0,
  });
b.setPhase = (name) => {
  const t = now();
  if (b.phase) b.phases[b.phase].end = t;
  b.phase = name;
  if (name) stats(name);
};

// A gap is counted in the phase where it ends.
let lastFrame = null;
const frame = () => {
  const t = now();
  if (b.phase && lastFrame !== null) {
    const s = b.phases[b.phase];
    s.frames += 1;
    s.maxFrameGap = Math.max(s.maxFrameGap, t - lastFrame);
  }
  lastFrame = t;
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);

let lastTimer = now();
const timer = () => {
  const t = now();
  if (b.phase) {
    const s = b.phases[b.phase];
    s.maxTimerGap = Math.max(s.maxTimerGap, t - lastTimer);
    if (t - lastTimer > 100) b.gaps.push([b.phase, Math.round(lastTimer - (b.sentAt ?? 0)), Math.round(t - lastTimer)]);
  }
  lastTimer = t;
  setTimeout(timer, 4);
};
setTimeout(timer, 4);

if (b.longTaskApi) {
  new PerformanceObserver((list) => {
    if (!b.phase) return;
    const s = b.phases[b.phase];
    for (const entry of list.getEntries()) s.maxLongTask = Math.max(s.maxLongTask, entry.duration);
  }).observe({ entryTypes: ['longtask'] });
}

const summaryClusters = () => {
  const match = /(\d+) CLUSTERS/.exec(document.querySelector('.analysis-summary')?.textContent ?? '');
  return match ? Number(match[1]) : 0;
};

// The final list: every group counted, the automatic marks counted in the
// footer and ticked on the cards, "Remove Selected" enabled.
const isFinal = () => {
  const button = document.querySelector('.remove-selected-button');
  return (
    summaryClusters() === expectedGroups &&
    document.querySelector('.selection-count')?.textContent === `${expectedMarks} Items Marked` &&
    !!button && !button.disabled &&
    !!document.querySelector('.group-card input.file-check:checked')
  );
};
const observer = new MutationObserver(() => check());
const check = () => {
  if (b.finalCommitAt !== null || !isFinal()) return;
  b.finalCommitAt = now();
  observer.disconnect();
  // Drawn: the frame after the commit has run its rendering update.
  requestAnimationFrame(() =>
    setTimeout(() => {
      b.finalShownAt = now();
      b.setPhase('settled');
    }, 0),
  );
};

// While batches stream in: when the listed count changes (a flush committed).
let listed = 0;
const streamObserver = new MutationObserver(() => {
  const count = summaryClusters();
  if (count !== listed) {
    listed = count;
    b.listedTimes.push([Math.round(now() - b.sentAt), count]);
  }
});

const onReply = () => {
  streamObserver.disconnect();
  b.answerAt = now();
  b.groupsShownAtAnswer = summaryClusters();
  b.setPhase('final');
  observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  check();
};

const handler = window.webkit.messageHandlers.shell;
const proto = Object.getPrototypeOf(handler);
const original = proto.postMessage;
// The calls an export makes after its menu item: the save dialog, then the
// writes (one per piece of the file; it is written when the last has answered,
// and the export's dialog closes after that).
const exportCall = (name, reply) => {
  const format = b.currentExport;
  const current = b.exports[format];
  if (!current) return;
  if (name === 'dialog:save') {
    current.saveAskedAt = now();
    b.setPhase(null);
    reply.then(() => {
      current.saveAnsweredAt = now();
      b.setPhase(`write-${format}`);
    });
  } else if (name === 'fs:write_text_file' || name === 'fs:write_file') {
    current.pieces += 1;
    reply.then(() => {
      current.writtenAt = now();
    });
  }
};

// A message is its JSON text, or {message, texts} when long argument texts
// travel beside it.
const wrapped = function (posted) {
  const reply = original.call(this, posted);
  const text = typeof posted === 'string' ? posted : posted?.message;
  if (typeof text === 'string' && (text.includes('"dialog:save"') || text.includes('"fs:write_'))) {
    exportCall(JSON.parse(text).name, reply);
  }
  if (typeof text === 'string' && text.includes('"scan_duplicates"')) {
    const message = JSON.parse(text);
    if (message.kind === 'invoke' && message.name === 'scan_duplicates') {
      b.sentAt = now();
      b.setPhase('stream');
      streamObserver.observe(document.body, { subtree: true, childList: true, characterData: true });
      // Attached before the bootstrap's own handler, so it runs first.
      reply.then((answer) => {
        b.replyChars = typeof answer === 'string' ? answer.length : null;
        onReply();
      }, (error) => {
        b.error = `scan_duplicates failed: ${error}`;
      });
    }
  }
  return reply;
};
proto.postMessage = wrapped;
if (handler.postMessage !== wrapped) handler.postMessage = wrapped;
b.patched = handler.postMessage === wrapped;

document.addEventListener(
  'click',
  (event) => {
    const button = event.target instanceof Element ? event.target.closest('button') : null;
    if (button?.textContent === 'Start Scan' && b.startClickAt === null) b.startClickAt = now();
    const item = event.target instanceof Element ? event.target.closest('[role="menuitem"]') : null;
    const format = /^Export as (CSV|PDF)$/.exec(item?.textContent ?? '')?.[1];
    if (format) {
      // From the choice to the save dialog: the rows are built (and the PDF drawn).
      b.exports[format] = { clickAt: now(), saveAskedAt: null, saveAnsweredAt: null, writtenAt: null, pieces: 0 };
      b.currentExport = format;
      b.setPhase(`export-${format}`);
    }
  },
  true,
);

window.__shell.listen('duplicates-batch', (envelope) => {
  b.batchEvents += 1;
  b.batchTimes.push(Math.round(now() - (b.sentAt ?? 0)));
  b.batchGroups += Array.isArray(envelope.payload) ? envelope.payload.length : 0;
});

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const scroller = () => document.querySelector('[data-virtuoso-scroller]') ?? document.querySelector('.results-list');
const lastPosition = () =>
  Math.max(0, ...[...document.querySelectorAll('.group-position')].map((element) => Number(element.textContent)));

// Scrolls the list in one of two ways, one step a frame, measuring its phase:
// 'topToBottom': from the top to the end in `param` equal steps of the
//   scrollable height (as a scroll bar dragged from top to bottom);
// 'wheel': `param` frames of 120 px each from the top (a steady wheel);
// 'idle': `param` frames at the top without scrolling, for comparison.
b.scroll = async (mode, param) => {
  try {
    const element = scroller();
    element.scrollTop = 0;
    for (let i = 0; i < 10; i += 1) await nextFrame();
    const name = `scroll-${mode}`;
    b.setPhase(name);
    const started = now();
    let steps = 0;
    if (mode === 'topToBottom') {
      for (let i = 1; i <= param; i += 1) {
        element.scrollTop = Math.round(((element.scrollHeight - element.clientHeight) * i) / param);
        steps += 1;
        await nextFrame();
      }
      // The list's height changes as it measures cards: follow the end.
      for (let extra = 0; extra < 120; extra += 1) {
        if (element.scrollTop >= element.scrollHeight - element.clientHeight - 1 && lastPosition() === expectedGroups) break;
        element.scrollTop = element.scrollHeight;
        steps += 1;
        await nextFrame();
      }
    } else if (mode === 'idle') {
      for (let i = 1; i <= param; i += 1) {
        steps += 1;
        await nextFrame();
      }
    } else {
      for (let i = 1; i <= param; i += 1) {
        element.scrollTop += 120;
        steps += 1;
        await nextFrame();
      }
    }
    await nextFrame();
    const ended = now();
    b.setPhase(null);
    b.scrolls[name] = {
      steps,
      ms: ended - started,
      scrollHeight: element.scrollHeight,
      scrollTop: element.scrollTop,
      lastPosition: lastPosition(),
      done: true,
    };
  } catch (error) {
    b.error = `scroll ${mode}: ${error}`;
  }
};

// Clicks the checkbox of one file `count` times, each time from the click to
// the first frame drawn after the footer's count changed.
b.toggle = async (count) => {
  try {
    const box = document.querySelector('.group-card input.file-check');
    const counter = () => document.querySelector('.selection-count')?.textContent;
    for (let i = 0; i < count; i += 1) {
      for (let k = 0; k < 5; k += 1) await nextFrame();
      const before = counter();
      const started = now();
      const changed = new Promise((resolve) => {
        const watch = new MutationObserver(() => {
          if (counter() === before) return;
          watch.disconnect();
          resolve();
        });
        watch.observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      box.click();
      await changed;
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      b.toggles.push(now() - started);
    }
  } catch (error) {
    b.error = `toggle: ${error}`;
  }
  b.togglesDone = true;
};

return b.patched ? 'installed' : 'installed, but postMessage could not be wrapped';
