import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { DuplicateGroup } from '../shared/scan-records';
import { sameMembers, type MarksOf } from '../shared/selection';
import { FIRST_LISTED, smartMarks, type MarkingRule } from './smart-select';

// Re-marks every group that may hold copies by the marking rule (at first
// the first listed copy is kept) whenever a scan ends or the list is
// replaced while no scan runs. It replaces the user's marks on purpose; an
// empty list leaves the selection alone. A file action sets the rule's
// marks of `marksOf` with its new list, in one update; the equal set then
// changes nothing here. Choosing a rule re-marks at once and keeps it for the
// rest of the run.
export function useAutomaticMarking(
  scanning: boolean,
  groups: readonly DuplicateGroup[],
  setSelectedFiles: Dispatch<SetStateAction<Set<string>>>,
) {
  const [rule, setRule] = useState<MarkingRule>(FIRST_LISTED);
  // Read by the effect, which should not run again (one more pass over the
  // list) when only the rule changes: choosing marks by itself.
  const ruleInForce = useRef<MarkingRule>(FIRST_LISTED);

  useEffect(() => {
    if (scanning || groups.length === 0) return;
    const marks = smartMarks(groups, ruleInForce.current);
    setSelectedFiles((current) => (sameMembers(current, marks) ? current : marks));
  }, [scanning, groups, setSelectedFiles]);

  const chooseRule = useCallback(
    (next: MarkingRule) => {
      ruleInForce.current = next;
      setRule(next);
      if (scanning || groups.length === 0) return;
      setSelectedFiles(smartMarks(groups, next));
    },
    [scanning, groups, setSelectedFiles],
  );

  const marksOf = useCallback<MarksOf>((list) => smartMarks(list, ruleInForce.current), []);

  return { rule, chooseRule, marksOf };
}
