import { useEffect } from 'react';
import { listenEvent, type OpenedPaths } from '../shared/backend';
import { subscribeForEffect } from '../shared/subscription';
import { importDrop, type ImportTargets } from './use-drop-import';

export function unusableMessage(unusable: readonly string[]): string {
  return `Not a folder or file: ${unusable.join(', ')}`;
}

async function importOpened(opened: OpenedPaths, targets: ImportTargets): Promise<void> {
  await importDrop(opened.paths, targets);
  if (opened.unusable.length > 0) targets.setErrorMessage(unusableMessage(opened.unusable));
}

// Folders and files the application was started with, or that a later start
// handed over, join the import list as if dropped on the window; what is
// neither is only reported in the footer.
export function useOpenedPaths(targets: ImportTargets): void {
  const { setImportSource, showImport, setImportedItems, setErrorMessage } = targets;

  useEffect(() => {
    const current = { setImportSource, showImport, setImportedItems, setErrorMessage };
    return subscribeForEffect(
      () => listenEvent('open-paths', (event) => void importOpened(event.payload, current)),
      'Failed to listen for opened folders:',
    );
  }, [setImportSource, showImport, setImportedItems, setErrorMessage]);
}
