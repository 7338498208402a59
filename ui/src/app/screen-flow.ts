import type { ImportedItem, ImportSource } from '../shared/imported-item';

export type Screen = 'IMPORT' | 'FILTER' | 'ANALYSIS';

export const MESSAGES = {
  noSource: 'Please select an import source first',
  tooFewFiles: 'At least 2 files are required for comparison',
  noFolder: 'Please select at least one folder to scan',
  noDrive: 'Please select a target drive.',
} as const;

// Why "Next →" cannot leave the import screen yet, or null when it can.
export function importProblem(source: ImportSource | null, items: readonly ImportedItem[]): string | null {
  if (source === null) return MESSAGES.noSource;
  if (source === 'files' && items.length < 2) return MESSAGES.tooFewFiles;
  if (source === 'folder' && items.length === 0) return MESSAGES.noFolder;
  return null;
}

export function canPressNext(source: ImportSource | null, items: readonly ImportedItem[]): boolean {
  return source === 'system' || (source !== null && items.length > 0);
}

// The roots a scan of the chosen source walks: the chosen drive, or every
// imported item; none while no drive is chosen.
export function scanRoots(
  source: ImportSource | null,
  systemOption: string | null,
  items: readonly ImportedItem[],
): string[] {
  if (source === 'system') return systemOption === null || systemOption === '' ? [] : [systemOption];
  return items.map((item) => item.fullPath);
}
