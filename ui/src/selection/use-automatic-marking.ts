import { useEffect, type Dispatch, type SetStateAction } from 'react';
import type { DuplicateGroup } from '../shared/scan-records';
import { automaticMarks, sameMembers } from '../shared/selection';

// Re-marks every file but the first of each group that may hold copies
// whenever a scan ends or the list is replaced while no scan runs. It
// replaces the user's marks on purpose; an empty list leaves the selection
// alone. A file action sets the same marks with its new list, in one update;
// the equal set then changes nothing here.
export function useAutomaticMarking(
  scanning: boolean,
  groups: readonly DuplicateGroup[],
  setSelectedFiles: Dispatch<SetStateAction<Set<string>>>,
): void {
  useEffect(() => {
    if (scanning || groups.length === 0) return;
    const marks = automaticMarks(groups);
    setSelectedFiles((current) => (sameMembers(current, marks) ? current : marks));
  }, [scanning, groups, setSelectedFiles]);
}
