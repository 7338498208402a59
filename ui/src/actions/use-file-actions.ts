import { useCallback, useEffect, useMemo, useState, type Dispatch, type SetStateAction } from 'react';
import { flushSync } from 'react-dom';
import { dialog, fs } from '@shell';
import { lastPathComponent } from '../shared/imported-item';
import { groupsLosingEveryCopy, keepingFirstCopies, marksAfterAction, type MarksOf } from '../shared/selection';
import { invokeCommand, listenEvent } from '../shared/backend';
import type { ActionProgress, ActionResult, DuplicateGroup } from '../shared/scan-records';
import { subscribeForEffect } from '../shared/subscription';
import {
  ACTION_COMMANDS,
  buildActionRequest,
  failureMessage,
  isLink,
  removeProcessedFiles,
  warnsOfLostGroups,
  type ActionFailure,
  type ActionMode,
} from './file-actions';
import { actionOutcome, putsAway, type ActionOutcome } from './action-outcome';
import { undoEntryOf, type UndoEntry } from './undo';

export interface ActionProgressRecord extends ActionProgress {
  cancelling?: boolean;
}

export interface FileActionsOptions {
  groups: DuplicateGroup[];
  setGroups: (groups: DuplicateGroup[]) => void;
  selectedFiles: ReadonlySet<string>;
  setSelectedFiles: Dispatch<SetStateAction<Set<string>>>;
  setErrorMessage: (message: string) => void;
  destinationFolder: string;
  setDestinationFolder: (folder: string) => void;
  // The recycle bin's name in texts ("Trash", "Recycle Bin").
  binName: string;
  // The marks the automatic marking gives the list left after an action.
  marksOf: MarksOf;
  // The automatic marks are being worked out: the marks are about to be
  // replaced, so no action starts on them.
  marksPending?: boolean;
  // After each action: what of it can be undone (null for nothing).
  onPutAway?: (entry: UndoEntry | null) => void;
}

const NO_FAILURES: readonly ActionFailure[] = [];
const NO_GROUPS: readonly DuplicateGroup[] = [];
const STARTING: ActionProgress = { progress: 0, current_file: 'Preparing...', action: 'Starting...' };
// Longest wait for a frame before the work starts anyway (a hidden window
// may never draw one).
const PAINT_WAIT_MS = 100;

// Resolves once the browser has drawn what is in the page now.
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}

export function useFileActions({
  groups,
  setGroups,
  selectedFiles,
  setSelectedFiles,
  setErrorMessage,
  destinationFolder,
  setDestinationFolder,
  binName,
  marksOf,
  marksPending = false,
  onPutAway,
}: FileActionsOptions) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [actionMode, setActionMode] = useState<ActionMode>('trash');
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [lossAcknowledged, setLossAcknowledged] = useState(false);
  const [actionRunning, setActionRunning] = useState(false);
  const [actionProgress, setActionProgress] = useState<ActionProgress | null>(null);
  // Kept apart from the progress record, which every event replaces: once
  // asked, the cancel stands until the command returns.
  const [cancelling, setCancelling] = useState(false);
  // What the last action did; stays until the next action or scan.
  const [outcome, setOutcome] = useState<ActionOutcome | null>(null);
  // Moves recreate each file's folder path below the destination when ticked.
  const [keepStructure, setKeepStructure] = useState(false);

  useEffect(
    () =>
      subscribeForEffect(
        () => listenEvent('action-progress', (event) => setActionProgress(event.payload)),
        'Failed to listen for action progress:',
      ),
    [],
  );

  const lostGroups = useMemo(
    () => (confirmOpen && warnsOfLostGroups(actionMode) ? groupsLosingEveryCopy(groups, selectedFiles) : NO_GROUPS),
    [confirmOpen, actionMode, groups, selectedFiles],
  );
  const lostGroupCount = lostGroups.length;

  // The confirmation's way out of losing whole groups: each keeps its first
  // listed copy, and the consent given for the old marks no longer stands.
  const keepOneCopyOfEach = useCallback(() => {
    setSelectedFiles((current) => keepingFirstCopies(current, lostGroups));
    setLossAcknowledged(false);
  }, [lostGroups, setSelectedFiles]);

  const toggleMenu = useCallback(() => setMenuOpen((open) => !open), []);
  const closeMenu = useCallback(() => setMenuOpen(false), []);

  const chooseAction = useCallback(
    (mode: ActionMode) => {
      setMenuOpen(false);
      if (selectedFiles.size === 0 || marksPending) return;
      setActionMode(mode);
      setLossAcknowledged(false);
      setConfirmOpen(true);
    },
    [selectedFiles, marksPending],
  );

  const closeConfirm = useCallback(() => setConfirmOpen(false), []);

  const browseDestination = useCallback(async () => {
    try {
      const chosen = await dialog.open({ directory: true, multiple: false, title: 'Select Destination Folder' });
      if (typeof chosen === 'string') setDestinationFolder(chosen);
    } catch (error) {
      console.error('Failed to pick a destination folder:', error);
    }
  }, [setDestinationFolder]);

  // The overlay of a command that acts on files goes up before any other
  // work, and is drawn before a request for a long list is built and sent.
  const beginOverlay = useCallback(async () => {
    flushSync(() => {
      setConfirmOpen(false);
      setOutcome(null);
      setCancelling(false);
      setActionProgress(STARTING);
      setActionRunning(true);
    });
    await afterNextPaint();
  }, []);

  // The overlay goes, and the outcome line tells what happened.
  const endOverlay = useCallback((shown: ActionOutcome | null) => {
    setActionRunning(false);
    setOutcome(shown);
  }, []);

  const handleConfirmAction = useCallback(async () => {
    // Groups that would keep no copy need the person's tick first.
    if (lostGroupCount > 0 && !lossAcknowledged) return;
    if (marksPending) return;
    await beginOverlay();
    const { request, idByPath } = buildActionRequest(groups, selectedFiles, actionMode, lossAcknowledged);
    const { files } = request;
    let result: ActionResult;
    try {
      if (actionMode === 'move') {
        const existing = await invokeCommand('get_path_info', { path: destinationFolder });
        if (existing === null || existing === undefined) await fs.mkdir(destinationFolder, { recursive: true });
        // The key goes only when ticked, so a flat move asks as it always did.
        const layout = keepStructure ? { keepStructure: true } : {};
        result = await invokeCommand(ACTION_COMMANDS.move, { ...request, targetDir: destinationFolder, ...layout });
      } else if (isLink(actionMode)) {
        result = await invokeCommand(ACTION_COMMANDS[actionMode], { ...request, mode: actionMode });
      } else {
        result = await invokeCommand(ACTION_COMMANDS[actionMode], request);
      }
    } catch (error) {
      console.error('Error performing file action:', error);
      endOverlay(null);
      const verb = actionMode === 'move' ? 'move' : isLink(actionMode) ? 'replace' : 'delete';
      setErrorMessage(`Failed to ${verb} selected files.`);
      return;
    }
    const processed = new Set<string>();
    for (const donePath of result.successful ?? []) {
      const id = idByPath.get(donePath);
      if (id !== undefined) processed.add(id);
    }
    const done = actionOutcome(result, {
      mode: actionMode,
      sent: files.length,
      binName,
      destinationName: lastPathComponent(destinationFolder.replace(/[\\/]+$/, '')),
    });
    const groupsAfter = removeProcessedFiles(groups, processed);
    // One update: the overlay goes, and the list, its marks and the report
    // change together.
    endOverlay(done);
    setGroups(groupsAfter);
    setSelectedFiles(marksAfterAction(groupsAfter, selectedFiles, processed, marksOf));
    setErrorMessage(done.failures.length > 0 ? failureMessage(done.failures) : '');
    onPutAway?.(putsAway(actionMode) ? undoEntryOf(result, groups, processed, idByPath) : null);
  }, [
    beginOverlay,
    endOverlay,
    onPutAway,
    lostGroupCount,
    lossAcknowledged,
    marksPending,
    actionMode,
    destinationFolder,
    keepStructure,
    binName,
    marksOf,
    groups,
    selectedFiles,
    setErrorMessage,
    setGroups,
    setSelectedFiles,
  ]);

  const cancelAction = useCallback(async () => {
    setCancelling(true);
    try {
      await invokeCommand('cancel_action');
    } catch (error) {
      console.error('Failed to cancel action', error);
    }
  }, []);

  // A new scan or leaving the results drops the report of the last action.
  const clearFailures = useCallback(() => setOutcome(null), []);
  const failures: readonly ActionFailure[] = outcome?.failures ?? NO_FAILURES;

  const shownProgress = useMemo<ActionProgressRecord | null>(
    () => (actionProgress ? { ...actionProgress, cancelling } : null),
    [actionProgress, cancelling],
  );

  return {
    menuOpen,
    toggleMenu,
    closeMenu,
    actionMode,
    chooseAction,
    confirmOpen,
    closeConfirm,
    lostGroups,
    lossAcknowledged,
    setLossAcknowledged,
    keepOneCopyOfEach,
    browseDestination,
    handleConfirmAction,
    actionRunning,
    actionProgress: shownProgress,
    cancelling,
    cancelAction,
    failures,
    clearFailures,
    outcome,
    keepStructure,
    setKeepStructure,
    beginOverlay,
    endOverlay,
  };
}

export type FileActions = ReturnType<typeof useFileActions>;
