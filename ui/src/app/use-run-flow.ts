import { useCallback } from 'react';
import type { DuplicateScan } from '../scan/use-duplicate-scan';
import { scanFilterArgs } from '../shared/scan-filters';
import type { RunStore } from './run-store';
import { scanPlan } from './screen-flow';

// "Next →", "Start Scan" and "← Back": the flow's reducer decides the screen,
// and what entering or leaving the results means for the scan, the marks,
// the outcome line and the undo is done here.
export function useRunFlow(
  run: RunStore,
  scan: Pick<DuplicateScan, 'startScan' | 'resetScan'>,
  forgetUndo: () => void,
) {
  const { startScan, resetScan } = scan;

  const next = useCallback(() => {
    const before = run.flow.get().screen;
    run.dispatch({ type: 'next' });
    const after = run.flow.get();
    if (before !== 'FILTER' || after.screen !== 'ANALYSIS') return;
    run.outcome.set(null);
    forgetUndo();
    // File ids are paths, the same from one run to the next: marks of the
    // last run would tick the new run's groups and count in its figures.
    run.marks.replace(new Set());
    const plan = scanPlan(after);
    void startScan(
      plan.roots,
      plan.scanType,
      plan.depth,
      plan.selectionMode,
      run.showMessage,
      scanFilterArgs(plan.filters),
    );
  }, [run, startScan, forgetUndo]);

  const back = useCallback(() => {
    const before = run.flow.get().screen;
    run.dispatch({ type: 'back' });
    if (before !== 'ANALYSIS') return;
    resetScan();
    run.outcome.set(null);
    forgetUndo();
  }, [run, resetScan, forgetUndo]);

  return { next, back };
}
