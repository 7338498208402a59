import type { ImportSource } from '../../shared/imported-item';

export interface ImportSourceCard {
  id: ImportSource;
  label: string;
  icon: string;
  description: string;
}

export const IMPORT_SOURCES: readonly ImportSourceCard[] = [
  {
    id: 'files',
    label: 'Select Files',
    icon: '/multi-files.svg',
    description: 'Manually pick specific files from different locations.',
  },
  {
    id: 'folder',
    label: 'Scan Folder',
    icon: '/sub-folder.svg',
    description: 'Choose a directory to recursively scan all contents.',
  },
  {
    id: 'system',
    label: 'System Analysis',
    icon: '/disk.svg',
    description: 'A deep scan of your entire primary drive or partitions.',
  },
];
