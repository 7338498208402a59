import type { DuplicateFile, DuplicateGroup } from '../../shared/scan-records';

// How the groups are listed: the backend's order (by reclaimable bytes once
// the scan has answered), by name, or most copies first.
export type GroupOrder = 'reclaimable' | 'name' | 'copies';
// How the files of a group are listed: as the backend lists them, or by
// path, size (largest first) or type.
export type FileOrder = 'listed' | 'path' | 'size' | 'type';

type Key = string | number;

// The items in the order of their precomputed keys, ascending; ties keep the
// given order. Sorts an index once instead of comparing records.
function sortedBy<T>(items: readonly T[], keyOf: (item: T) => Key): T[] {
  const keys = items.map(keyOf);
  const index = Array.from(items.keys());
  index.sort((a, b) => {
    const left = keys[a]!;
    const right = keys[b]!;
    if (left < right) return -1;
    if (left > right) return 1;
    return a - b;
  });
  return index.map((at) => items[at]!);
}

const GROUP_KEYS: Record<Exclude<GroupOrder, 'reclaimable'>, (group: DuplicateGroup) => Key> = {
  name: (group) => group.group_name.toLowerCase(),
  copies: (group) => -group.files.length,
};

// The list in `order`; the given array itself for the backend's order.
export function orderGroups(groups: readonly DuplicateGroup[], order: GroupOrder): readonly DuplicateGroup[] {
  if (order === 'reclaimable') return groups;
  return sortedBy(groups, GROUP_KEYS[order]);
}

const FILE_KEYS: Record<Exclude<FileOrder, 'listed'>, (file: DuplicateFile) => Key> = {
  path: (file) => file.full_path,
  size: (file) => -(file.size ?? 0),
  // As the Type column shows it.
  type: (file) => (file.extension ?? '').toLowerCase(),
};

// The files of one group in `order`; the given array itself as listed.
export function orderFiles(files: readonly DuplicateFile[], order: FileOrder): readonly DuplicateFile[] {
  if (order === 'listed') return files;
  return sortedBy(files, FILE_KEYS[order]);
}
