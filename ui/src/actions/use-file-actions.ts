import { useCallback, useEffect, useState } from 'react';
import { currentWindow, dialog, fs, invoke, listen } from '@shell';
import type { ActionProgress, ActionResult, DuplicateGroup } from '../shared/scan-records';
import { subscribeForEffect } from '../shared/subscription';
import {
  ACTION_COMMANDS,
  collectMarkedPaths,
  failureMessage,
  removeProcessedFiles,
  type ActionMode,
} from './file-actions';

export interface ActionProgressRecord extends ActionProgress {
  cancelling?: boolean;
}

export interface FileActionsOptions {
  groups: DuplicateGroup[];
  setGroups: (groups: DuplicateGroup[]) => void;
  selectedFiles: ReadonlySet<string>;
  setSelectedFiles: (selection: Set<string>) => void;
  setErrorMessage: (message: string) => void;
  destinationFolder: string;
  setDestinationFolder: (folder: string) => void;
}

export function useFileActions({
  groups,
  setGroups,
  selectedFiles,
  setSelectedFiles,
  setErrorMessage,
  destinationFolder,
  setDestinationFolder,
}: FileActionsOptions) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [actionMode, setActionMode] = useState<ActionMode>('trash');
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [actionRunning, setActionRunning] = useState(false);
  const [actionProgress, setActionProgress] = useState<ActionProgressRecord | null>(null);

  useEffect(
    () =>
      subscribeForEffect(
        () => listen<ActionProgress>('action-progress', (event) => setActionProgress(event.payload)),
        'Failed to listen for action progress:',
      ),
    [],
  );

  const toggleMenu = useCallback(() => setMenuOpen((open) => !open), []);
  const closeMenu = useCallback(() => setMenuOpen(false), []);

  const chooseAction = useCallback(
    (mode: ActionMode) => {
      setMenuOpen(false);
      if (selectedFiles.size === 0) return;
      setActionMode(mode);
      setConfirmOpen(true);
    },
    [selectedFiles],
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

  const handleConfirmAction = useCallback(async () => {
    setConfirmOpen(false);
    const { paths, idByPath } = collectMarkedPaths(groups, selectedFiles);
    setActionRunning(true);
    setActionProgress({ progress: 0, current_file: 'Preparing...', action: 'Starting...' });
    let result: ActionResult;
    try {
      // The backend finds its calling window by itself; the label only names it.
      const common = { window: currentWindow().label, files: paths };
      if (actionMode === 'move') {
        const existing = await invoke<unknown>('get_path_info', { path: destinationFolder });
        if (existing === null || existing === undefined) await fs.mkdir(destinationFolder, { recursive: true });
        result = await invoke<ActionResult>(ACTION_COMMANDS.move, { ...common, targetDir: destinationFolder });
      } else {
        result = await invoke<ActionResult>(ACTION_COMMANDS[actionMode], common);
      }
    } catch (error) {
      console.error('Error performing file action:', error);
      setActionRunning(false);
      setErrorMessage(`Failed to ${actionMode === 'move' ? 'move' : 'delete'} selected files.`);
      return;
    }
    setActionRunning(false);

    const processed = new Set<string>();
    for (const donePath of result.successful ?? []) {
      const id = idByPath.get(donePath);
      if (id !== undefined) processed.add(id);
    }
    setGroups(removeProcessedFiles(groups, processed));
    setSelectedFiles(new Set([...selectedFiles].filter((id) => !processed.has(id))));
    const failedCount = result.failed?.length ?? 0;
    setErrorMessage(failedCount > 0 ? failureMessage(failedCount) : '');
  }, [actionMode, destinationFolder, groups, selectedFiles, setErrorMessage, setGroups, setSelectedFiles]);

  const cancelAction = useCallback(async () => {
    setActionProgress((record) => (record ? { ...record, cancelling: true } : record));
    try {
      await invoke('cancel_action');
    } catch (error) {
      console.error('Failed to cancel action', error);
    }
  }, []);

  return {
    menuOpen,
    toggleMenu,
    closeMenu,
    actionMode,
    chooseAction,
    confirmOpen,
    closeConfirm,
    browseDestination,
    handleConfirmAction,
    actionRunning,
    actionProgress,
    cancelAction,
  };
}

export type FileActions = ReturnType<typeof useFileActions>;
