// Long walks over a list, cut into slices that leave the page free between
// them: a slice runs until its time is up, then the next one waits behind
// whatever the page has queued (input, timers, drawing).

// Time for one slice; a frame is 16 ms and the page needs some of it.
export const SLICE_MS = 8;

// Work that goes on from where it stopped: `run` does as much as `more()`
// allows (asked between units of work) and tells whether all is done.
export interface SlicedWork {
  run(more: () => boolean): boolean;
}

// How often a loop over items asks the clock.
export const ITEMS_PER_CLOCK_CHECK = 64;

// A slice's allowance: true until `ms` have passed since the slice began.
export function sliceAllowance(ms: number): () => boolean {
  const end = performance.now() + ms;
  return () => performance.now() < end;
}

// Queues `next` behind the page's pending tasks. A message port, unlike a
// timer, is not held back to 4 ms after a few rounds.
function queueTask(next: () => void): () => void {
  if (typeof MessageChannel === 'undefined') {
    const timer = setTimeout(next, 0);
    return () => clearTimeout(timer);
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    next();
  };
  channel.port2.postMessage(null);
  return () => channel.port1.close();
}

// Runs `work` in slices of `sliceMs`, the first one at once, and calls
// `onDone` in the slice that finishes it. Returns a cancel: once called,
// no further slice runs and `onDone` is never called.
export function runInSlices(work: SlicedWork, onDone: () => void, sliceMs = SLICE_MS): () => void {
  let cancelled = false;
  let cancelQueued = () => {};
  const slice = () => {
    if (cancelled) return;
    if (work.run(sliceAllowance(sliceMs))) {
      onDone();
      return;
    }
    cancelQueued = queueTask(slice);
  };
  slice();
  return () => {
    cancelled = true;
    cancelQueued();
  };
}

// `runInSlices` for async code: settles once the work is done, or with the
// error a slice threw.
export function finishInSlices(work: SlicedWork, sliceMs = SLICE_MS): Promise<void> {
  return new Promise((resolve, reject) => {
    const guarded: SlicedWork = {
      run(more) {
        try {
          return work.run(more);
        } catch (error) {
          reject(error);
          return true;
        }
      },
    };
    runInSlices(guarded, resolve, sliceMs);
  });
}
