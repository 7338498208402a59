import { useCallback, useEffect, useRef, type Dispatch, type SetStateAction } from 'react';
import { dialog } from '@shell';
import { formatFileSize } from '../../shared/format-file-size';
import { nameAndParent, newItemId, queryPathInfo, type ImportedItem } from '../../shared/imported-item';

// The shell gives a name that is not valid UTF-8 with U+FFFD in place of
// each bad byte; no file has that name, so it cannot be looked up. The item
// stays in the list all the same, and the scan lists it as skipped with why.
export const INVALID_NAME_SIZE = 'Invalid name';

// The size text of a listed file or folder, as the backend reads it now.
async function sizeText(fullPath: string, isFolder: boolean): Promise<string> {
  try {
    const info = await queryPathInfo(fullPath);
    if (info) return formatFileSize(info.size);
    if (!isFolder && fullPath.includes('\uFFFD')) return INVALID_NAME_SIZE;
  } catch (error) {
    if (isFolder) console.error('Error getting folder path info', error);
    else console.error('Error getting path info for', fullPath, error);
  }
  return isFolder ? '--' : 'Unknown';
}

async function pickedItem(fullPath: string, isFolder: boolean): Promise<ImportedItem> {
  const [{ name, parent }, size] = await Promise.all([nameAndParent(fullPath), sizeText(fullPath, isFolder)]);
  return { id: newItemId(), name, path: parent, size, fullPath, isFolder };
}

// Reads the sizes of the items listed when the screen is shown again: a file
// action or another program may have changed them since they were picked.
export function useSizesReadAgain(
  items: readonly ImportedItem[],
  setImportedItems: Dispatch<SetStateAction<ImportedItem[]>>,
) {
  const listedWhenShown = useRef(items);
  useEffect(() => {
    const listed = listedWhenShown.current;
    if (listed.length === 0) return;
    let wanted = true;
    void Promise.all(listed.map((item) => sizeText(item.fullPath, item.isFolder))).then((sizes) => {
      if (!wanted) return;
      const sizeOf = new Map(listed.map((item, index) => [item.id, sizes[index]!]));
      setImportedItems((list) =>
        list.map((item) => {
          const size = sizeOf.get(item.id);
          return size === undefined || size === item.size ? item : { ...item, size };
        }),
      );
    });
    return () => {
      wanted = false;
    };
  }, [setImportedItems]);
}

// The two dialog flows that add to the import list. A cancelled dialog, or a
// failure before the items are built, leaves the list as it was.
export function useImportPicker(setImportedItems: Dispatch<SetStateAction<ImportedItem[]>>) {
  const addFiles = useCallback(async () => {
    try {
      const picked = await dialog.open({ multiple: true, title: 'Select Files for Duplicate Scan' });
      if (picked === null) return;
      const paths = Array.isArray(picked) ? picked : [picked];
      if (paths.length === 0) return;
      const items = await Promise.all(paths.map((fullPath) => pickedItem(fullPath, false)));
      setImportedItems((list) => [...list, ...items]);
    } catch (error) {
      console.error('Error picking files/folders:', error);
    }
  }, [setImportedItems]);

  const addFolder = useCallback(async () => {
    try {
      const picked = await dialog.open({
        directory: true,
        multiple: false,
        title: 'Select Folder for Duplicate Scan',
      });
      const folder = Array.isArray(picked) ? picked[0] : picked;
      if (folder === null || folder === undefined) return;
      const item = await pickedItem(folder, true);
      setImportedItems((list) => [...list, item]);
    } catch (error) {
      console.error('Error picking files/folders:', error);
    }
  }, [setImportedItems]);

  return { addFiles, addFolder };
}
