import { useCallback, useState } from 'react';
import type { DuplicateGroup } from '../shared/scan-records';
import type { MarksOf, MarkStore } from '../shared/selection';
import type { Slot } from '../shared/slot';
import { handledIds } from './action-commands';
import type { ActionOverlay } from './use-action-overlay';
import { marksAfterRestore, restoreFailureMessage, restoreIntoList, restoreOutcome, type UndoEntry } from './undo';

export interface UndoOptions {
  overlay: Pick<ActionOverlay, 'begin' | 'send' | 'end'>;
  results: Slot<DuplicateGroup[]>;
  marks: Pick<MarkStore, 'replace'>;
  showMessage: (text: string) => void;
  // The marks the automatic marking gives the list once files are back.
  marksOf: MarksOf;
}

// Undo of the moves and moves to the trash since the scan, the latest first:
// each puts back every file its action put away (the backend checks that
// each is still where the action left it), and the files that are back
// rejoin their groups, unmarked. Offered after an action that put files
// away, and after an undo while files of it or of earlier ones are left; a
// permanent deletion offers none.
export function useUndo({ overlay, results, marks, showMessage, marksOf }: UndoOptions) {
  const { begin, send, end } = overlay;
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

  const undoLast = useCallback(async () => {
    const entry = entries.at(-1);
    if (entry === undefined) return;
    await begin();
    let result;
    try {
      result = await send('restore_files', { items: entry.items });
    } catch (error) {
      console.error('Error restoring files:', error);
      end(null);
      showMessage('Failed to restore the files.');
      return;
    }
    if (result === null) return;
    const restored = handledIds(result.successful, entry.idByPath);
    const groupsAfter = restoreIntoList(results.get(), entry, restored);
    const outcome = restoreOutcome(result, entry.items.length);
    // What did not come back (it failed, or a cancel came first) stays to
    // be undone: once what blocked it is out of the way, it may.
    const back = new Set(result.successful ?? []);
    const left = entry.items.filter(([path]) => !back.has(path));
    const remaining = left.length > 0 ? [...entries.slice(0, -1), { ...entry, items: left }] : entries.slice(0, -1);
    // One update, as after an action: the overlay goes, and the list, its
    // marks and the report change together.
    end(outcome);
    results.set(groupsAfter);
    marks.replace(marksAfterRestore(groupsAfter, restored, marksOf));
    setEntries(remaining);
    setOffered(remaining.length > 0);
    showMessage(outcome.failures.length > 0 ? restoreFailureMessage(outcome.failures.length) : '');
  }, [entries, begin, send, end, results, marks, marksOf, showMessage]);

  return { offered: offered && entries.length > 0, remember, forget, undoLast };
}

export type Undo = ReturnType<typeof useUndo>;
