// Small builders for scan records in tests: a file from its full path, a
// group from its id and files.
import type { DuplicateFile, DuplicateGroup } from '../shared/scan-records';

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

export function dupGroup(id: string, files: DuplicateFile[], kind: 'deep' | 'quick' = 'deep'): DuplicateGroup {
  const first = files[0];
  const copies = files.slice(1).reduce((sum, file) => sum + file.size, 0);
  return {
    id,
    group_name: first ? first.name : '',
    size_matches: `${files.length} ITEMS`,
    match_percentage: kind === 'deep' ? '100%' : 'Potentially 90%',
    comparison_method: kind === 'deep' ? 'Byte-by-Byte (SHA-256)' : 'Size & Name Meta Match',
    total_size: copies,
    formatted_total_size: `${copies} B`,
    files,
  };
}

// A group of the given file names under /data/<id>/.
export function groupOf(id: string, ...names: string[]): DuplicateGroup {
  return dupGroup(
    id,
    names.map((name) => dupFile(`/data/${id}/${name}`)),
  );
}
