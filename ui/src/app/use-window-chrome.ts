import { useCallback, useState } from 'react';
import type { DragKind } from './use-drop-import';

// The window's own parts around the run: the drop overlay, the help menu and
// the exit, About and Help dialogs. None of it belongs to the run, so
// "Start Over" does not keep it.
export function useWindowChrome() {
  const [isDragging, setIsDragging] = useState(false);
  const [dragKind, setDragKind] = useState<DragKind>('files');
  const [helpMenuOpen, setHelpMenuOpen] = useState(false);
  const [exitOpen, setExitOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const toggleHelpMenu = useCallback(() => setHelpMenuOpen((open) => !open), []);
  return {
    drop: { isDragging, setIsDragging, dragKind, setDragKind },
    helpMenu: { open: helpMenuOpen, toggle: toggleHelpMenu, close: () => setHelpMenuOpen(false) },
    exit: { open: exitOpen, show: () => setExitOpen(true), close: () => setExitOpen(false) },
    about: { open: aboutOpen, show: () => setAboutOpen(true), close: () => setAboutOpen(false) },
    help: { open: helpOpen, show: () => setHelpOpen(true), close: () => setHelpOpen(false) },
  };
}
