import type { SetStateAction } from 'react';
import { isProtected, type DuplicateFile, type DuplicateGroup } from './scan-records';

// The selection is a set of file ids.
export type Selection = ReadonlySet<string>;

// Whether the files of a group can hold one content: files of a name-only
// group, or of differing sizes, cannot, so they are only shown for review.
export function mayHoldCopies(group: DuplicateGroup): boolean {
  if (group.kind_code === 'name_only') return false;
  const size = group.files[0]?.size;
  return group.files.every((file) => file.size === size);
}

// The marks the automatic marking gives a list.
export type MarksOf = (groups: readonly DuplicateGroup[]) => Set<string>;

// The selection once a file action has processed some files and the list
// became `groupsAfter`: the automatic marks (`marksOf`) while groups remain,
// else the old selection without the processed files.
export function marksAfterAction(
  groupsAfter: readonly DuplicateGroup[],
  selection: Selection,
  processed: ReadonlySet<string>,
  marksOf: MarksOf,
): Set<string> {
  if (groupsAfter.length > 0) return marksOf(groupsAfter);
  return new Set([...selection].filter((id) => !processed.has(id)));
}

export function sameMembers(a: Selection, b: Selection): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}

// Whether an action may take the file: it is marked and not protected (a
// protected file is never marked, but a mark from an older list of the same
// path must not reach an action either).
export function isMarked(selection: Selection, file: DuplicateFile): boolean {
  return selection.has(file.id) && !isProtected(file);
}

// Bytes that removing the marked files would free. Ids of files no longer
// listed add nothing.
export function markedBytes(groups: readonly DuplicateGroup[], selection: Selection): number {
  // While a scan streams in, nothing is marked and the list grows often.
  if (selection.size === 0) return 0;
  let total = 0;
  for (const group of groups) {
    for (const file of group.files) {
      if (isMarked(selection, file)) total += file.size ?? 0;
    }
  }
  return total;
}

// The groups that would keep no file if every marked file went, in list
// order; a protected file always stays.
export function groupsLosingEveryCopy(groups: readonly DuplicateGroup[], selection: Selection): DuplicateGroup[] {
  return groups.filter((group) => group.files.length > 0 && group.files.every((file) => isMarked(selection, file)));
}

// The selection with the first listed file of each of `groups` unmarked, so
// each of them keeps that copy.
export function keepingFirstCopies(selection: Selection, groups: readonly DuplicateGroup[]): Set<string> {
  const next = new Set(selection);
  for (const group of groups) {
    const first = group.files[0];
    if (first !== undefined) next.delete(first.id);
  }
  return next;
}

// The marked bytes of the files listed in `groups`.
export interface MarkedSum {
  groups: readonly DuplicateGroup[];
  bytes: number;
}

// Replaces the marks; `known` as MarkStore.replace takes it.
export type SetMarks = (next: SetStateAction<Set<string>>, known?: MarkedSum) => void;

export interface MarkedFiles {
  readonly size: number;
  has(id: string): boolean;
  // Called after every change of the marks; absent for a fixed set.
  subscribe?: (onChange: () => void) => () => void;
}

// The marks of the running window: one set changed in place, so a toggle
// costs the same at a hundred or a hundred thousand groups, with a version
// that moves on every change for React to watch. Rows subscribe to it and
// redraw only when their own mark changes. The marked bytes of a list are
// kept with the version they belong to and moved along by each toggle.
export class MarkStore implements MarkedFiles {
  private ids = new Set<string>();
  private version = 0;
  private readonly listeners = new Set<() => void>();
  private sum: { groups: readonly DuplicateGroup[]; version: number; bytes: number } | null = null;

  // The live set: it changes under the holder; read it, never keep it.
  get files(): ReadonlySet<string> {
    return this.ids;
  }

  get size(): number {
    return this.ids.size;
  }

  readonly has = (id: string): boolean => this.ids.has(id);

  readonly getVersion = (): number => this.version;

  readonly subscribe = (onChange: () => void): (() => void) => {
    this.listeners.add(onChange);
    return () => this.listeners.delete(onChange);
  };

  // Takes the set as it is (the caller gives it up). `known` gives the
  // marked bytes of a list when the caller summed them on the way, which
  // spares a walk of that list.
  readonly replace = (next: SetStateAction<Set<string>>, known?: MarkedSum): void => {
    const ids = typeof next === 'function' ? next(this.ids) : next;
    if (ids === this.ids) return;
    this.ids = ids;
    // The version the change below moves to.
    this.sum = known === undefined ? null : { groups: known.groups, version: this.version + 1, bytes: known.bytes };
    this.changed();
  };

  // `size` is the listed file's size, so the sum needs no search.
  readonly toggle = (id: string, size: number): void => {
    const adding = !this.ids.has(id);
    if (adding) this.ids.add(id);
    else this.ids.delete(id);
    const before = this.sum;
    this.changed();
    if (before !== null) {
      this.sum = { groups: before.groups, version: this.version, bytes: before.bytes + (adding ? size : -size) };
    }
  };

  // Bytes of the marked files listed in `groups`.
  bytesIn(groups: readonly DuplicateGroup[]): number {
    if (this.sum === null || this.sum.groups !== groups || this.sum.version !== this.version) {
      this.sum = { groups, version: this.version, bytes: markedBytes(groups, this.ids) };
    }
    return this.sum.bytes;
  }

  private changed(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }
}
