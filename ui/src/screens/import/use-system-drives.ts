import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { invokeCommand } from '../../shared/backend';
import type { DriveInfo, ImportSource } from '../../shared/imported-item';

// Fetches the drives each time the system source is chosen or the screen
// comes back with it, and preselects the first drive when none is chosen.
export function useSystemDrives(
  source: ImportSource | null,
  setSystemOption: Dispatch<SetStateAction<string | null>>,
): DriveInfo[] {
  const [drives, setDrives] = useState<DriveInfo[]>([]);

  useEffect(() => {
    if (source !== 'system') return;
    let current = true;
    invokeCommand('get_system_drives').then(
      (list) => {
        if (!current) return;
        setDrives(list);
        const first = list[0];
        if (first) setSystemOption((chosen) => chosen ?? first.mount_point);
      },
      (error: unknown) => console.error('Failed to load drives:', error),
    );
    return () => {
      current = false;
    };
  }, [source, setSystemOption]);

  return drives;
}
