import { useSyncExternalStore, type CSSProperties } from 'react';

// Motion that lasts as long as a scan or a file action (a pulse, a spinner)
// goes in a few discrete steps a second. A running CSS animation makes the web
// view draw every frame, and without a GPU each frame is composited on the
// processor: a core taken from the very work the motion is there to show.
// Every stepped motion follows one clock, so they share their frames.

export const MOTION_STEP_MS = 250;
// A pulse and a turn of a spinner, in steps of the clock.
export const PULSE_STEPS = 6;
export const SPIN_STEPS = 8;

let step = 0;
let clock: ReturnType<typeof setInterval> | null = null;
const listeners = new Set<() => void>();

function followClock(listener: () => void): () => void {
  listeners.add(listener);
  clock ??= setInterval(() => {
    step += 1;
    for (const notify of listeners) notify();
  }, MOTION_STEP_MS);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && clock !== null) {
      clearInterval(clock);
      clock = null;
    }
  };
}

const standStill = () => () => {};
const currentStep = () => step;

// The clock's step while `running`; 0, with no clock kept going, otherwise.
export function useMotionStep(running: boolean): number {
  const now = useSyncExternalStore(running ? followClock : standStill, currentStep);
  return running ? now : 0;
}

// From full opacity down to `low` and back, on a cosine, over PULSE_STEPS steps.
export function pulseOpacity(at: number, low: number): number {
  const phase = (at % PULSE_STEPS) / PULSE_STEPS;
  const opacity = low + ((1 - low) * (1 + Math.cos(2 * Math.PI * phase))) / 2;
  return Math.round(opacity * 100) / 100;
}

// The style of an element that pulses while `running`.
export function usePulseStyle(running: boolean, low = 0.5): CSSProperties | undefined {
  const at = useMotionStep(running);
  return running ? { opacity: pulseOpacity(at, low) } : undefined;
}

// The style of an element that turns while `running`, an eighth of a turn a step.
export function useSpinStyle(running: boolean): CSSProperties | undefined {
  const at = useMotionStep(running);
  return running ? { transform: `rotate(${(at % SPIN_STEPS) * (360 / SPIN_STEPS)}deg)` } : undefined;
}
