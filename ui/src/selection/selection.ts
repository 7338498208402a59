import type { DuplicateGroup } from '../shared/scan-records';

// The selection is a set of file ids; every change builds a new set.
export type Selection = ReadonlySet<string>;

export function toggleFile(selection: Selection, id: string): Set<string> {
  const next = new Set(selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

// Every file but the first of each group: the first listed copy is the one kept.
export function automaticMarks(groups: readonly DuplicateGroup[]): Set<string> {
  const marks = new Set<string>();
  for (const group of groups) {
    for (const file of group.files.slice(1)) marks.add(file.id);
  }
  return marks;
}

// Bytes that removing the marked files would free. Ids of files no longer
// listed add nothing.
export function markedBytes(groups: readonly DuplicateGroup[], selection: Selection): number {
  let total = 0;
  for (const group of groups) {
    for (const file of group.files) {
      if (selection.has(file.id)) total += file.size ?? 0;
    }
  }
  return total;
}
