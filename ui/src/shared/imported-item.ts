import { path as shellPath } from '@shell';
import { invokeCommand } from './backend';

// One entry of the import list: a picked or dropped file or folder.
export interface ImportedItem {
  id: number;
  name: string;
  path: string; // the parent folder, shown under the name
  size: string; // display text
  fullPath: string; // what is scanned
  isFolder: boolean;
}

export type ImportSource = 'files' | 'folder' | 'system';
export type ScanDepth = 'all' | 'top';
export type ScanType = 'quick' | 'deep';
export type SelectionMode = 'all' | 'custom';

export interface PathInfo {
  is_dir: boolean;
  size: number;
}

export interface DriveInfo {
  id: string;
  name: string;
  mount_point: string;
  is_removable: boolean;
  total_space: number;
}

export function newItemId(): number {
  return Date.now() + Math.random();
}

// Last component of a path written with either separator.
export function lastPathComponent(fullPath: string): string {
  const parts = fullPath.split(/[\\/]/);
  return parts[parts.length - 1] ?? '';
}

// A dragged path is taken for a folder when its last component has no dot.
export function looksLikeFolder(fullPath: string): boolean {
  return !lastPathComponent(fullPath).includes('.');
}

// Name and parent folder of a path, as the shell's path service gives them.
export async function nameAndParent(fullPath: string): Promise<{ name: string; parent: string }> {
  const [name, parent] = await Promise.all([shellPath.basename(fullPath), shellPath.dirname(fullPath)]);
  return { name, parent };
}

export function queryPathInfo(fullPath: string): Promise<PathInfo | null> {
  return invokeCommand('get_path_info', { path: fullPath });
}
