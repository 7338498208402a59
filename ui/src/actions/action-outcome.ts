import { formatCount } from '../shared/format-count';
import { formatFileSize } from '../shared/format-file-size';
import { failuresOf, type ActionFailure, type ActionResult } from '../shared/scan-records';
import type { ActionMode } from './file-actions';

// What one file action did, as the results screen reports it until the next.
export interface ActionOutcome {
  text: string;
  failures: ActionFailure[];
}

export interface OutcomeContext {
  mode: ActionMode;
  // How many files were sent.
  sent: number;
  binName: string;
  // Last component of the destination folder (moves only).
  destinationName: string;
}

// "1 file", "1,470 files".
export const files = (count: number) => `${formatCount(count)} ${count === 1 ? 'file' : 'files'}`;

// What a cancel left of a run over `sent` files, of which `handled` were
// dealt with: "; cancelled after 1,470 of 15,736", or "" when none was left.
export function cancelledText(handled: number, sent: number): string {
  return handled < sent ? `; cancelled after ${formatCount(handled)} of ${formatCount(sent)}` : '';
}

// Whether the action puts files somewhere they can come back from: a move to
// the trash or to a folder.
export function putsAway(mode: ActionMode): boolean {
  return mode === 'trash' || mode === 'move';
}

// How many of the files a move or a move to the trash processed it gives no
// place for (a system that does not tell where its trash put a file): those
// cannot be undone.
export function notUndoable(result: ActionResult): number {
  const placed = (result.trashed?.length ?? 0) + (result.moved?.length ?? 0);
  return Math.max((result.successful?.length ?? 0) - placed, 0);
}

// The outcome of an action from its answer. Every file sent is either in
// `successful` or in `failed` unless the action was cancelled: the backend
// checks for a cancel before each file and leaves the rest untouched.
export function actionOutcome(result: ActionResult, context: OutcomeContext): ActionOutcome {
  const done = result.successful?.length ?? 0;
  const failures = failuresOf(result);
  const { mode, sent } = context;
  // An entry without a path is the action's own failure (its destination
  // folder vanished): nothing was tried.
  const whole = failures.find((failure) => failure.path === '');
  if (whole) return { text: `Nothing was ${mode === 'move' ? 'moved' : 'deleted'}: ${whole.reason}`, failures };

  let text: string;
  if (mode === 'hardlink' || mode === 'clone') {
    const copies = `${formatCount(done)} ${done === 1 ? 'copy' : 'copies'}`;
    text = `Replaced ${copies} with ${mode === 'hardlink' ? 'hard links' : 'clones'}`;
    text += `, freed ${formatFileSize(result.freed ?? 0)}`;
  } else if (mode === 'permanent') {
    text = `Deleted ${files(done)} permanently`;
  } else if (mode === 'move') {
    const renamed = result.renamed?.length ?? 0;
    text = `Moved ${files(done)} to '${context.destinationName}'`;
    if (renamed > 0) text += ` (${formatCount(renamed)} renamed)`;
  } else {
    text = `Moved ${files(done)} to the ${context.binName}`;
  }
  const lasting = putsAway(mode) ? notUndoable(result) : 0;
  if (lasting > 0) text += `; ${formatCount(lasting)} cannot be undone`;
  if (failures.length > 0) text += `; ${formatCount(failures.length)} failed`;
  text += cancelledText(done + failures.length, sent);
  return { text, failures };
}
