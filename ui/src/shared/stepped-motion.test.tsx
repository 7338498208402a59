import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MOTION_STEP_MS, PULSE_STEPS, SPIN_STEPS, pulseOpacity, usePulseStyle, useSpinStyle } from './stepped-motion';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
});
afterEach(() => {
  vi.useRealTimers();
});

function turnOf(transform: unknown): number {
  const match = /^rotate\((\d+)deg\)$/.exec(String(transform));
  if (!match) throw new Error(`not a rotation: ${String(transform)}`);
  return Number(match[1]);
}

describe('stepped motion', () => {
  it.each([
    [0, 0.5, 1],
    [PULSE_STEPS / 2, 0.5, 0.5],
    [PULSE_STEPS, 0.5, 1],
    [PULSE_STEPS / 2, 0.3, 0.3],
    [1, 0.5, 0.88],
    [PULSE_STEPS - 1, 0.5, 0.88],
  ])('pulses from full opacity down and back: step %i to %f gives %f', (at, low, opacity) => {
    expect(pulseOpacity(at, low)).toBe(opacity);
  });

  it('moves every motion on one clock, and keeps no clock once nothing moves', () => {
    const { result, unmount } = renderHook(() => ({ pulse: usePulseStyle(true), spin: useSpinStyle(true) }));
    expect(vi.getTimerCount()).toBe(1);
    const seen: Array<[number, number]> = [];
    for (let step = 0; step < 2 * PULSE_STEPS; step += 1) {
      seen.push([Number(result.current.pulse?.opacity), turnOf(result.current.spin?.transform)]);
      act(() => vi.advanceTimersByTime(MOTION_STEP_MS));
    }
    // Every step changes both, together; a pulse and a turn come round again.
    for (let index = 1; index < seen.length; index += 1) {
      expect(seen[index]![1]).toBe((seen[index - 1]![1] + 360 / SPIN_STEPS) % 360);
    }
    expect(new Set(seen.map(([opacity]) => opacity)).size).toBeGreaterThan(3);
    expect(seen[PULSE_STEPS]![0]).toBe(seen[0]![0]);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stands still, with no clock, while not running', () => {
    const { result, rerender } = renderHook(({ running }) => usePulseStyle(running), {
      initialProps: { running: false },
    });
    expect(result.current).toBeUndefined();
    expect(vi.getTimerCount()).toBe(0);
    rerender({ running: true });
    expect(vi.getTimerCount()).toBe(1);
    const first = result.current?.opacity;
    act(() => vi.advanceTimersByTime(MOTION_STEP_MS));
    expect(result.current?.opacity).not.toBe(first);
    rerender({ running: false });
    expect(result.current).toBeUndefined();
    expect(vi.getTimerCount()).toBe(0);
  });
});
