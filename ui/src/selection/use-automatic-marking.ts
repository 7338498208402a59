import { useCallback, useEffect, useRef, useState } from 'react';
import type { DuplicateGroup } from '../shared/scan-records';
import { sameMembers, type MarksOf, type SetMarks } from '../shared/selection';
import { runInSlices, SLICE_MS } from '../shared/sliced-work';
import { FIRST_LISTED, markingWork, smartMarks, type MarkingRule } from './smart-select';

// Re-marks every group that may hold copies by the marking rule (at first
// the first listed copy is kept) whenever a scan ends or the list is
// replaced while no scan runs. It replaces the user's marks on purpose; an
// empty list leaves the selection alone. A file action sets the rule's
// marks of `marksOf` with its new list, in one update; that list is not
// marked again here. Choosing a rule re-marks at once and keeps it for the
// rest of the run.
//
// A long list is marked in slices of `sliceMs` that leave the page free, and
// the marks replace the old ones in one update at the end. Meanwhile
// `pending` holds: the marks shown are the last complete ones and no file
// action may start on them. A newer list, a scan or another rule cancels the
// marking under way.
export function useAutomaticMarking(
  scanning: boolean,
  groups: readonly DuplicateGroup[],
  setSelectedFiles: SetMarks,
  sliceMs = SLICE_MS,
) {
  const [rule, setRule] = useState<MarkingRule>(FIRST_LISTED);
  const [pending, setPending] = useState(false);
  // Read by the effect, which should not run again (one more pass over the
  // list) when only the rule changes: choosing marks by itself.
  const ruleInForce = useRef<MarkingRule>(FIRST_LISTED);
  const cancelMarking = useRef<(() => void) | null>(null);
  // The last list `marksOf` marked by the rule in force.
  const listMarked = useRef<readonly DuplicateGroup[] | null>(null);

  const stopMarking = useCallback(() => {
    cancelMarking.current?.();
    cancelMarking.current = null;
    setPending(false);
  }, []);

  // `keepEqual`: a set with the same members stays, so nothing redraws.
  const markList = useCallback(
    (list: readonly DuplicateGroup[], markingRule: MarkingRule, keepEqual: boolean) => {
      cancelMarking.current?.();
      const work = markingWork(list, markingRule);
      let done = false;
      const cancel = runInSlices(
        work,
        () => {
          done = true;
          cancelMarking.current = null;
          const known = { groups: list, bytes: work.bytes };
          if (keepEqual)
            setSelectedFiles((current) => (sameMembers(current, work.marks) ? current : work.marks), known);
          else setSelectedFiles(work.marks, known);
          setPending(false);
        },
        sliceMs,
      );
      cancelMarking.current = done ? null : cancel;
      if (!done) setPending(true);
    },
    [setSelectedFiles, sliceMs],
  );

  useEffect(() => {
    if (scanning || groups.length === 0) return;
    // A file action marked its new list through `marksOf` already.
    if (listMarked.current === groups) return;
    markList(groups, ruleInForce.current, true);
    return stopMarking;
  }, [scanning, groups, markList, stopMarking]);

  const chooseRule = useCallback(
    (next: MarkingRule) => {
      ruleInForce.current = next;
      setRule(next);
      if (scanning || groups.length === 0) return;
      markList(groups, next, false);
    },
    [scanning, groups, markList],
  );

  const marksOf = useCallback<MarksOf>((list) => {
    listMarked.current = list;
    return smartMarks(list, ruleInForce.current);
  }, []);

  return { rule, chooseRule, marksOf, pending };
}
