import { useCallback } from 'react';
import { lastPathComponent } from '../shared/imported-item';
import type { DuplicateGroup } from '../shared/scan-records';
import { marksAfterAction, type MarksOf, type MarkStore } from '../shared/selection';
import { recycleBinName } from '../shared/settings';
import type { Slot } from '../shared/slot';
import { actionFailedMessage, handledIds, sendAction } from './action-commands';
import { actionOutcome, putsAway } from './action-outcome';
import { buildActionRequest, failureMessage, removeProcessedFiles } from './file-actions';
import type { ActionChoice } from './use-action-choice';
import type { ActionOverlay } from './use-action-overlay';
import { undoEntryOf, type UndoEntry } from './undo';

export interface FileActionOptions {
  overlay: Pick<ActionOverlay, 'begin' | 'send' | 'end'>;
  choice: Pick<ActionChoice, 'mode' | 'consented' | 'lossAcknowledged' | 'keepStructure' | 'closeConfirm'>;
  results: Slot<DuplicateGroup[]>;
  marks: MarkStore;
  destination: string;
  // The marks the automatic marking gives the list left after an action.
  marksOf: MarksOf;
  marksPending: boolean;
  showMessage: (text: string) => void;
  // After each action: what of it can be undone (null for nothing).
  onPutAway: (entry: UndoEntry | null) => void;
}

// The confirmed action on the marked files: its command, then the list, its
// marks, the outcome line and the undo that follow from the answer.
export function useFileAction({
  overlay,
  choice,
  results,
  marks,
  destination,
  marksOf,
  marksPending,
  showMessage,
  onPutAway,
}: FileActionOptions) {
  const { begin, send, end } = overlay;
  const { mode, consented, lossAcknowledged, keepStructure, closeConfirm } = choice;

  return useCallback(async () => {
    if (!consented || marksPending) return;
    await begin(closeConfirm);
    const groups = results.get();
    const selected = marks.files;
    const { request, idByPath } = buildActionRequest(groups, selected, mode, lossAcknowledged);
    let result;
    try {
      result = await sendAction(send, mode, request, { folder: destination, keepStructure });
    } catch (error) {
      console.error('Error performing file action:', error);
      end(null);
      showMessage(actionFailedMessage(mode));
      return;
    }
    if (result === null) return;
    const processed = handledIds(result.successful, idByPath);
    const done = actionOutcome(result, {
      mode,
      sent: request.files.length,
      binName: recycleBinName(),
      destinationName: lastPathComponent(destination.replace(/[\\/]+$/, '')),
    });
    const groupsAfter = removeProcessedFiles(groups, processed);
    // One update: the overlay goes, and the list, its marks and the report
    // change together.
    end(done);
    results.set(groupsAfter);
    marks.replace(marksAfterAction(groupsAfter, selected, processed, marksOf));
    showMessage(done.failures.length > 0 ? failureMessage(done.failures) : '');
    onPutAway(putsAway(mode) ? undoEntryOf(result, groups, processed, idByPath) : null);
  }, [
    begin,
    send,
    end,
    closeConfirm,
    consented,
    lossAcknowledged,
    keepStructure,
    mode,
    marksPending,
    results,
    marks,
    destination,
    marksOf,
    showMessage,
    onPutAway,
  ]);
}
