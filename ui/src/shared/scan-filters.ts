import type { ScanRequest } from './backend';

// The configuration screen's filters: which files a scan leaves out.
export interface ScanFilters {
  // Smallest size taken, in bytes; 0 takes every size.
  minSize: number;
  // Folders not looked into, whole paths, in the order they were added.
  excludedPaths: string[];
  skipHidden: boolean;
  // Folders whose files are shown but never marked, moved or removed, whole
  // paths, in the order they were added.
  protectedPaths: string[];
}

// The two lists of folders the screen edits.
export type FolderListKey = 'excludedPaths' | 'protectedPaths';

export const DEFAULT_SCAN_FILTERS: ScanFilters = {
  minSize: 0,
  excludedPaths: [],
  skipHidden: false,
  protectedPaths: [],
};

// None, then 1 KB to 100 MB in the steps of 1024 that sizes are shown in.
export const MIN_SIZE_CHOICES = [0, 1024, 100 * 1024, 1024 ** 2, 10 * 1024 ** 2, 100 * 1024 ** 2] as const;

export type ScanFilterArgs = Pick<ScanRequest, 'minSize' | 'excludedPaths' | 'skipHidden' | 'protectedPaths'>;

// The scan arguments for the filters: a filter left at its default is not
// sent, so a scan without filters asks exactly as before they existed.
export function scanFilterArgs(filters: ScanFilters): ScanFilterArgs {
  const args: ScanFilterArgs = {};
  if (filters.minSize > 0) args.minSize = filters.minSize;
  if (filters.excludedPaths.length > 0) args.excludedPaths = [...filters.excludedPaths];
  if (filters.skipHidden) args.skipHidden = true;
  if (filters.protectedPaths.length > 0) args.protectedPaths = [...filters.protectedPaths];
  return args;
}

// A root that is a whole system drive ("/", "C:\\"), whose scan meets the
// operating system's own files.
export function isDriveRoot(path: string): boolean {
  return /^[\\/]+$/.test(path) || /^[A-Za-z]:[\\/]?$/.test(path);
}
