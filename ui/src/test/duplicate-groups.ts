// Small builders for scan records in tests: a file from its full path, a
// group from its id and files.
import type { DuplicateFile, DuplicateGroup, ScanProgress } from '../shared/scan-records';

export function dupFile(fullPath: string, size = 1024, formattedSize = `${size} B`): DuplicateFile {
  const slash = fullPath.lastIndexOf('/');
  const name = fullPath.slice(slash + 1);
  const dot = name.lastIndexOf('.');
  return {
    id: fullPath,
    name,
    path: fullPath.slice(0, Math.max(slash, 0)),
    full_path: fullPath,
    size,
    formatted_size: formattedSize,
    extension: dot > 0 ? name.slice(dot + 1).toUpperCase() : '',
  };
}

const KINDS = {
  deep: ['100%', 'Byte-by-Byte (SHA-256)', 'content'],
  quick: ['Potentially 90%', 'Size & Name Meta Match', 'size_and_name'],
  'name-only': ['Potentially 75%', 'Name-Only Match', 'name_only'],
} as const;

export type GroupKind = keyof typeof KINDS;

export function dupGroup(id: string, files: DuplicateFile[], kind: GroupKind = 'deep'): DuplicateGroup {
  const first = files[0];
  const copies = files.slice(1).reduce((sum, file) => sum + file.size, 0);
  return {
    id,
    group_name: first ? first.name : '',
    size_matches: `${files.length} ITEMS`,
    match_percentage: KINDS[kind][0],
    comparison_method: KINDS[kind][1],
    total_size: copies,
    formatted_total_size: `${copies} B`,
    files,
    kind_code: KINDS[kind][2],
  };
}

// A group of the given file names under /data/<id>/.
export function groupOf(id: string, ...names: string[]): DuplicateGroup {
  return dupGroup(
    id,
    names.map((name) => dupFile(`/data/${id}/${name}`)),
  );
}

// A quick-scan group of the given kind; its files, named as given under
// /data/<id>/, carry the state a scan records (size 1024 unless a name-only
// group, whose sizes differ; modification time, identity and status-change
// time).
export function quickGroupOf(id: string, kind: 'quick' | 'name-only', ...names: string[]): DuplicateGroup {
  return dupGroup(
    id,
    names.map((name, index) => recorded(dupFile(`/data/${id}/${name}`, kind === 'quick' ? 1024 : 1024 * (index + 1)))),
    kind,
  );
}

// The file with a modification time, identity and status-change time as a
// scan records them.
export function recorded(file: DuplicateFile): DuplicateFile {
  return {
    ...file,
    modified: 1700000000.123456,
    file_id: `2049:${file.full_path.length}${file.name.charCodeAt(0)}`,
    status_changed: 1700000100.654321,
  };
}

// A scan's progress event at `progress` percent, its counters all zero
// unless given.
export function scanProgress(progress: number, extra: Partial<ScanProgress> = {}): ScanProgress {
  return {
    progress,
    current_file: '',
    files_found: 0,
    bytes_to_hash: 0,
    bytes_hashed: 0,
    files_to_open: 0,
    files_opened: 0,
    seconds_left: null,
    ...extra,
  };
}
