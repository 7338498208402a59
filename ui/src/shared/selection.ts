import { NAME_ONLY_MATCH, type DuplicateGroup } from './scan-records';

// The selection is a set of file ids; every change builds a new set.
export type Selection = ReadonlySet<string>;

export function toggleFile(selection: Selection, id: string): Set<string> {
  const next = new Set(selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

// Whether the files of a group can hold one content: files of a name-only
// group, or of differing sizes, cannot, so they are only shown for review.
export function mayHoldCopies(group: DuplicateGroup): boolean {
  if (group.comparison_method === NAME_ONLY_MATCH) return false;
  const size = group.files[0]?.size;
  return group.files.every((file) => file.size === size);
}

// Every file but the first of each group that may hold copies: the first
// listed copy is the one kept.
export function automaticMarks(groups: readonly DuplicateGroup[]): Set<string> {
  const marks = new Set<string>();
  for (const group of groups) {
    if (!mayHoldCopies(group)) continue;
    for (const file of group.files.slice(1)) marks.add(file.id);
  }
  return marks;
}

// The selection once a file action has processed some files and the list
// became `groupsAfter`: the automatic marks while groups remain, else the
// old selection without the processed files.
export function marksAfterAction(
  groupsAfter: readonly DuplicateGroup[],
  selection: Selection,
  processed: ReadonlySet<string>,
): Set<string> {
  if (groupsAfter.length > 0) return automaticMarks(groupsAfter);
  return new Set([...selection].filter((id) => !processed.has(id)));
}

export function sameMembers(a: Selection, b: Selection): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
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

// How many groups would keep no file if every marked file went.
export function groupsLosingEveryCopy(groups: readonly DuplicateGroup[], selection: Selection): number {
  return groups.filter((group) => group.files.length > 0 && group.files.every((file) => selection.has(file.id))).length;
}
