import { useCallback, useState, type Dispatch, type SetStateAction } from 'react';
import { invokeCommand } from '../shared/backend';
import type { ActionResult, DuplicateGroup } from '../shared/scan-records';
import type { MarksOf } from '../shared/selection';
import type { ActionOutcome } from './action-outcome';
import { marksAfterRestore, restoreFailureMessage, restoreIntoList, restoreOutcome, type UndoEntry } from './undo';

// What a restore takes of the file actions: their overlay and outcome line.
export interface ActionOverlay {
  beginOverlay: () => Promise<void>;
  endOverlay: (outcome: ActionOutcome | null) => void;
}

export interface UndoOptions {
  groups: DuplicateGroup[];
  setGroups: (groups: DuplicateGroup[]) => void;
  setSelectedFiles: Dispatch<SetStateAction<Set<string>>>;
  setErrorMessage: (message: string) => void;
  // The marks the automatic marking gives the list once files are back.
  marksOf: MarksOf;
}

// Undo of the moves and moves to the trash since the scan, the latest first:
// each puts back every file its action put away (the backend checks that
// each is still where the action left it), and the files that are back
// rejoin their groups, unmarked. Offered after an action that put files
// away, and after an undo while files of it or of earlier ones are left; a
// permanent deletion offers none.
export function useUndo({ groups, setGroups, setSelectedFiles, setErrorMessage, marksOf }: UndoOptions) {
  const [entries, setEntries] = useState<readonly UndoEntry[]>([]);
  const [offered, setOffered] = useState(false);

  // After each file action, with what of it can be undone.
  const remember = useCallback((entry: UndoEntry | null) => {
    if (entry !== null) setEntries((list) => [...list, entry]);
    setOffered(entry !== null);
  }, []);

  // A new scan or leaving the results: nothing before is undone any more.
  const forget = useCallback(() => {
    setEntries([]);
    setOffered(false);
  }, []);

  const undoLast = useCallback(
    async (overlay: ActionOverlay) => {
      const entry = entries.at(-1);
      if (entry === undefined) return;
      await overlay.beginOverlay();
      let result: ActionResult;
      try {
        result = await invokeCommand('restore_files', { items: entry.items });
      } catch (error) {
        console.error('Error restoring files:', error);
        overlay.endOverlay(null);
        setErrorMessage('Failed to restore the files.');
        return;
      }
      const restored = new Set<string>();
      for (const path of result.successful ?? []) {
        const id = entry.idByPath.get(path);
        if (id !== undefined) restored.add(id);
      }
      const groupsAfter = restoreIntoList(groups, entry, restored);
      const outcome = restoreOutcome(result, entry.items.length);
      // What did not come back (it failed, or a cancel came first) stays to
      // be undone: once what blocked it is out of the way, it may.
      const back = new Set(result.successful ?? []);
      const left = entry.items.filter(([path]) => !back.has(path));
      const remaining = left.length > 0 ? [...entries.slice(0, -1), { ...entry, items: left }] : entries.slice(0, -1);
      // One update, as after an action: the overlay goes, and the list, its
      // marks and the report change together.
      overlay.endOverlay(outcome);
      setGroups(groupsAfter);
      setSelectedFiles(marksAfterRestore(groupsAfter, restored, marksOf));
      setEntries(remaining);
      setOffered(remaining.length > 0);
      setErrorMessage(outcome.failures.length > 0 ? restoreFailureMessage(outcome.failures.length) : '');
    },
    [entries, groups, marksOf, setErrorMessage, setGroups, setSelectedFiles],
  );

  return { offered: offered && entries.length > 0, remember, forget, undoLast };
}

export type Undo = ReturnType<typeof useUndo>;
