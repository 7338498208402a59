import { useCallback, type Dispatch, type SetStateAction } from 'react';
import { dialog } from '@shell';
import { formatFileSize } from '../../shared/format-file-size';
import { nameAndParent, newItemId, queryPathInfo, type ImportedItem } from '../../shared/imported-item';

// The shell gives a name that is not valid UTF-8 with U+FFFD in place of
// each bad byte; no file has that name, so it cannot be looked up. The item
// stays in the list all the same, and the scan lists it as skipped with why.
export const INVALID_NAME_SIZE = 'Invalid name';

async function pickedItem(fullPath: string, isFolder: boolean): Promise<ImportedItem> {
  const { name, parent } = await nameAndParent(fullPath);
  let size = isFolder ? '--' : 'Unknown';
  try {
    const info = await queryPathInfo(fullPath);
    if (info) size = formatFileSize(info.size);
    else if (!isFolder && fullPath.includes('\uFFFD')) size = INVALID_NAME_SIZE;
  } catch (error) {
    if (isFolder) console.error('Error getting folder path info', error);
    else console.error('Error getting path info for', fullPath, error);
  }
  return { id: newItemId(), name, path: parent, size, fullPath, isFolder };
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
