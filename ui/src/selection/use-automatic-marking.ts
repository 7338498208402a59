import { useEffect } from 'react';
import type { DuplicateGroup } from '../shared/scan-records';
import { automaticMarks } from './selection';

// Re-marks every file but the first of each group whenever a scan ends or the
// list is replaced while no scan runs (after a file action). It replaces the
// user's marks on purpose; an empty list leaves the selection alone.
export function useAutomaticMarking(
  scanning: boolean,
  groups: readonly DuplicateGroup[],
  setSelectedFiles: (selection: Set<string>) => void,
): void {
  useEffect(() => {
    if (scanning || groups.length === 0) return;
    setSelectedFiles(automaticMarks(groups));
  }, [scanning, groups, setSelectedFiles]);
}
