import type { ScanType } from '../../shared/imported-item';

export interface ScanMethod {
  value: ScanType;
  title: string;
  description: string;
  tooltip: string;
}

export const SCAN_METHODS: readonly ScanMethod[] = [
  {
    value: 'quick',
    title: 'Quick Scan',
    description: 'Compares filenames and sizes.',
    tooltip:
      'Fast and broad scanning. Matches items by name and size. Best for common duplicates but might include similar files with different content.',
  },
  {
    value: 'deep',
    title: 'Deep Content Scan',
    description: 'By byte-by-byte comparison.',
    tooltip:
      'Strict byte-by-byte analysis. Guaranteed 100% accuracy. Finds fewer results because it only flags files with identical internal data.',
  },
];
