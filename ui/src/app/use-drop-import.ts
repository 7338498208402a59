import { useEffect, type Dispatch, type SetStateAction } from 'react';
import { currentWindow, type DragDropEvent } from '@shell';
import { formatFileSize } from '../shared/format-file-size';
import {
  looksLikeFolder,
  nameAndParent,
  newItemId,
  queryPathInfo,
  type ImportedItem,
  type ImportSource,
} from '../shared/imported-item';
import { subscribeForEffect } from '../shared/subscription';

export type DragKind = 'files' | 'folder';

// Where dropped or handed-over paths go.
export interface ImportTargets {
  setImportSource: (source: ImportSource) => void;
  // Brings the import screen back.
  showImport: () => void;
  setImportedItems: Dispatch<SetStateAction<ImportedItem[]>>;
  setErrorMessage: (message: string) => void;
}

export interface DropImportTargets extends ImportTargets {
  setIsDragging: (dragging: boolean) => void;
  setDragKind: (kind: DragKind) => void;
}

async function droppedItem(fullPath: string): Promise<ImportedItem> {
  const { name, parent } = await nameAndParent(fullPath);
  let isFolder = looksLikeFolder(fullPath);
  let size = '--';
  try {
    const info = await queryPathInfo(fullPath);
    if (!info) throw new Error('no information');
    isFolder = info.is_dir;
    size = formatFileSize(info.size ?? 0);
  } catch (error) {
    console.error('Failed to check item:', error);
  }
  return { id: newItemId(), name, path: parent, size, fullPath, isFolder };
}

// The paths join the import list, on the import screen, with the source
// the first of them suggests.
export async function importDrop(paths: string[], targets: ImportTargets): Promise<void> {
  const first = paths[0];
  if (first === undefined) return;
  try {
    const info = await queryPathInfo(first);
    targets.setImportSource(info?.is_dir ? 'folder' : 'files');
  } catch (error) {
    console.error('Failed to check dropped item:', error);
    targets.setImportSource('files');
  }
  targets.showImport();

  let items: ImportedItem[];
  try {
    items = await Promise.all(paths.map(droppedItem));
  } catch (error) {
    console.error('Failed to import dropped items:', error);
    return;
  }
  targets.setImportedItems((list) => [...list, ...items]);
  targets.setErrorMessage('');
}

// Files and folders dropped anywhere on the window join the import list.
export function useDropImport(targets: DropImportTargets): void {
  const { setIsDragging, setDragKind, setImportSource, showImport, setImportedItems, setErrorMessage } = targets;

  useEffect(() => {
    const current = { setIsDragging, setDragKind, setImportSource, showImport, setImportedItems, setErrorMessage };
    const handle = (event: DragDropEvent) => {
      switch (event.type) {
        case 'enter': {
          const first = event.paths[0];
          setDragKind(first !== undefined && looksLikeFolder(first) ? 'folder' : 'files');
          setIsDragging(true);
          break;
        }
        case 'leave':
        case 'cancel':
          setIsDragging(false);
          break;
        case 'drop':
          setIsDragging(false);
          void importDrop(event.paths, current);
          break;
        case 'over':
          break;
      }
    };

    return subscribeForEffect(() => currentWindow().onDragDropEvent(handle), 'Failed to listen for drag and drop:');
  }, [setIsDragging, setDragKind, setImportSource, showImport, setImportedItems, setErrorMessage]);
}
