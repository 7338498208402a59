import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { groupOf } from '../test/duplicate-groups';
import { RunStore, useChoices } from './run-store';
import { initialFlow } from './screen-flow';

const SHOWN = ['scanType', 'scanDepth'] as const;

describe('the run store', () => {
  it('tells only the watchers of a changed part, and starts over with every part back', () => {
    const run = new RunStore();
    const flowSeen = vi.fn();
    const resultsSeen = vi.fn();
    run.flow.subscribe(flowSeen);
    run.results.subscribe(resultsSeen);

    run.chooser('destinationFolder')('/dest');
    run.chooser('importSource')('folder');
    expect(run.chooser('importSource')).toBe(run.chooser('importSource'));
    run.showMessage('busy');
    run.results.set([groupOf('1', 'a', 'b')]);
    run.marks.replace(new Set(['/x']));
    run.outcome.set({ text: 'Moved 1 file', failures: [] });
    expect(flowSeen).toHaveBeenCalledTimes(3);
    expect(resultsSeen).toHaveBeenCalledTimes(1);
    // A choice that changes nothing tells nobody.
    run.chooser('importSource')('folder');
    expect(flowSeen).toHaveBeenCalledTimes(3);

    run.startOver();
    expect(run.flow.get()).toEqual(initialFlow('/dest'));
    expect(run.results.get()).toEqual([]);
    expect(run.marks.size).toBe(0);
    expect(run.outcome.get()).toBeNull();
  });

  it('hands a screen its choices with their setters, and redraws it only when one of them changes', () => {
    const run = new RunStore();
    let draws = 0;
    const { result } = renderHook(() => {
      draws += 1;
      return useChoices(run, SHOWN);
    });
    expect(result.current).toEqual({
      scanType: 'quick',
      setScanType: run.chooser('scanType'),
      scanDepth: 'all',
      setScanDepth: run.chooser('scanDepth'),
    });
    const drawn = draws;
    act(() => run.chooser('importSource')('folder'));
    act(() => run.showMessage('busy'));
    expect(draws).toBe(drawn);
    act(() => result.current.setScanType('deep'));
    expect(result.current.scanType).toBe('deep');
    expect(draws).toBe(drawn + 1);
  });
});
