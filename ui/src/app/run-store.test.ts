import { describe, expect, it, vi } from 'vitest';
import { groupOf } from '../test/duplicate-groups';
import { RunStore } from './run-store';
import { initialFlow } from './screen-flow';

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
});
