import { formatCount } from '../shared/format-count';
import { failuresOf, type ActionResult, type DuplicateGroup, type PutAwayFile } from '../shared/scan-records';
import type { MarksOf } from '../shared/selection';
import { cancelledText, files, type ActionOutcome } from './action-outcome';

// What one move or move to the trash put away, for Undo: the list that
// restore_files takes back, and the groups those files left as they were
// before, with the order of the whole list then, to put each file back in
// its place.
export interface UndoEntry {
  items: PutAwayFile[];
  // The file id of each path the action was given.
  idByPath: ReadonlyMap<string, string>;
  // The groups that lost files, as they were before the action.
  groups: readonly DuplicateGroup[];
  // The ids of the files the action took away.
  processed: ReadonlySet<string>;
  // Every group id, in list order, before the action.
  order: readonly string[];
}

// The entry for an action's answer, or null when nothing it did can be
// undone (a permanent deletion, nothing processed, or a system that does not
// tell where its trash put the files).
export function undoEntryOf(
  result: ActionResult,
  groupsBefore: readonly DuplicateGroup[],
  processed: ReadonlySet<string>,
  idByPath: ReadonlyMap<string, string>,
): UndoEntry | null {
  const items: PutAwayFile[] = [...(result.trashed ?? []), ...(result.moved ?? [])];
  if (items.length === 0) return null;
  return {
    items,
    idByPath,
    groups: groupsBefore.filter((group) => group.files.some((file) => processed.has(file.id))),
    processed,
    order: groupsBefore.map((group) => group.id),
  };
}

// The list once the files of `restored` (ids) are back: each returns to its
// group at its old place, beside the files the group holds now; a group the
// action had dropped comes back, with the files it kept then, at its old
// place in the list. A group still of fewer than two files stays out.
export function restoreIntoList(
  current: readonly DuplicateGroup[],
  entry: UndoEntry,
  restored: ReadonlySet<string>,
): DuplicateGroup[] {
  const currentById = new Map(current.map((group) => [group.id, group]));
  const rebuilt = new Map<string, DuplicateGroup>();
  for (const before of entry.groups) {
    if (!before.files.some((file) => restored.has(file.id))) continue;
    const now = currentById.get(before.id);
    const stays = now
      ? new Set(now.files.map((file) => file.id))
      : new Set(before.files.filter((file) => !entry.processed.has(file.id)).map((file) => file.id));
    const files = before.files.filter((file) => restored.has(file.id) || stays.has(file.id));
    rebuilt.set(before.id, { ...(now ?? before), files });
  }
  const place = new Map(entry.order.map((id, index) => [id, index]));
  const placeOf = (group: DuplicateGroup) => place.get(group.id) ?? Number.MAX_SAFE_INTEGER;
  const returning = [...rebuilt.values()]
    .filter((group) => !currentById.has(group.id))
    .sort((a, b) => placeOf(a) - placeOf(b));
  const list: DuplicateGroup[] = [];
  let next = 0;
  for (const group of current) {
    while (next < returning.length && placeOf(returning[next]!) < placeOf(group)) list.push(returning[next++]!);
    list.push(rebuilt.get(group.id) ?? group);
  }
  list.push(...returning.slice(next));
  return list.filter((group) => group.files.length > 1);
}

// The marks once files are back: the automatic marks of the new list, with
// the restored files left unmarked.
export function marksAfterRestore(
  groupsAfter: readonly DuplicateGroup[],
  restored: ReadonlySet<string>,
  marksOf: MarksOf,
): Set<string> {
  const marks = marksOf(groupsAfter);
  for (const id of restored) marks.delete(id);
  return marks;
}

// "Restored 1,498 files; 2 could not be restored", from restore_files'
// answer for `sent` files.
export function restoreOutcome(result: ActionResult, sent: number): ActionOutcome {
  const done = result.successful?.length ?? 0;
  const failures = failuresOf(result);
  let text = `Restored ${files(done)}`;
  if (failures.length > 0) text += `; ${formatCount(failures.length)} could not be restored`;
  text += cancelledText(done + failures.length, sent);
  return { text, failures };
}

export function restoreFailureMessage(failureCount: number): string {
  return `Failed to restore ${formatCount(failureCount)} file(s): see Details above for why.`;
}
