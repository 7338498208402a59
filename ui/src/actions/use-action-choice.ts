import { useCallback, useMemo, useState, useSyncExternalStore } from 'react';
import { dialog } from '@shell';
import type { DuplicateGroup } from '../shared/scan-records';
import { groupsLosingEveryCopy, keepingFirstCopies, type MarkStore } from '../shared/selection';
import { warnsOfLostGroups, type ActionMode } from './file-actions';

export interface ActionChoiceOptions {
  groups: readonly DuplicateGroup[];
  marks: MarkStore;
  // The automatic marks are being worked out: the marks are about to be
  // replaced, so no action is chosen on them.
  marksPending: boolean;
  setDestination: (folder: string) => void;
}

const NO_GROUPS: readonly DuplicateGroup[] = [];

// The way to an action: the menu of actions, and the confirmation with its
// consent to losing whole groups, its destination and its folder layout.
export function useActionChoice({ groups, marks, marksPending, setDestination }: ActionChoiceOptions) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [mode, setMode] = useState<ActionMode>('trash');
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [lossAcknowledged, setLossAcknowledged] = useState(false);
  // Moves recreate each file's folder path below the destination when ticked.
  const [keepStructure, setKeepStructure] = useState(false);
  const marksVersion = useSyncExternalStore(marks.subscribe, marks.getVersion);

  const lostGroups = useMemo(
    () => (confirmOpen && warnsOfLostGroups(mode) ? groupsLosingEveryCopy(groups, marks.files) : NO_GROUPS),
    // The marks change in place; their version tells when.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [confirmOpen, mode, groups, marks, marksVersion],
  );

  // The confirmation's way out of losing whole groups: each keeps its first
  // listed copy, and the consent given for the old marks no longer stands.
  const keepOneCopyOfEach = useCallback(() => {
    marks.replace((current) => keepingFirstCopies(current, lostGroups));
    setLossAcknowledged(false);
  }, [lostGroups, marks]);

  const toggleMenu = useCallback(() => setMenuOpen((open) => !open), []);
  const closeMenu = useCallback(() => setMenuOpen(false), []);

  const choose = useCallback(
    (chosen: ActionMode) => {
      setMenuOpen(false);
      if (marks.size === 0 || marksPending) return;
      setMode(chosen);
      setLossAcknowledged(false);
      setConfirmOpen(true);
    },
    [marks, marksPending],
  );

  const closeConfirm = useCallback(() => setConfirmOpen(false), []);

  const browseDestination = useCallback(async () => {
    try {
      const chosen = await dialog.open({ directory: true, multiple: false, title: 'Select Destination Folder' });
      if (typeof chosen === 'string') setDestination(chosen);
    } catch (error) {
      console.error('Failed to pick a destination folder:', error);
    }
  }, [setDestination]);

  // Whether the confirmed action may start: groups that would keep no copy
  // need the person's tick first.
  const consented = lostGroups.length === 0 || lossAcknowledged;

  return {
    menuOpen,
    toggleMenu,
    closeMenu,
    mode,
    choose,
    confirmOpen,
    closeConfirm,
    lostGroups,
    lossAcknowledged,
    setLossAcknowledged,
    consented,
    keepOneCopyOfEach,
    keepStructure,
    setKeepStructure,
    browseDestination,
  };
}

export type ActionChoice = ReturnType<typeof useActionChoice>;
