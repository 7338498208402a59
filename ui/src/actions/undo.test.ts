import { describe, expect, it } from 'vitest';
import { groupOf } from '../test/duplicate-groups';
import type { ActionResult, DuplicateGroup } from '../shared/scan-records';
import { removeProcessedFiles } from './file-actions';
import { marksAfterRestore, restoreIntoList, restoreOutcome, undoEntryOf, type UndoEntry } from './undo';

const p = (group: string, name: string) => `/data/${group}/${name}`;
const listText = (groups: DuplicateGroup[]) =>
  groups.map((g) => `${g.id}:${g.files.map((f) => f.name).join(',')}`).join(' ');

// A move of the given files as the window runs it: the list after it and its entry.
function moveAway(groups: DuplicateGroup[], paths: string[]): { after: DuplicateGroup[]; entry: UndoEntry } {
  const processed = new Set(paths);
  const result = {
    successful: paths,
    failed: [],
    moved: paths.map((path): [string, string] => [path, `/dest${path}`]),
  };
  const entry = undoEntryOf(result, groups, processed, new Map(paths.map((path) => [path, path])));
  if (entry === null) throw new Error('nothing to undo');
  return { after: removeProcessedFiles(groups, processed), entry };
}

describe('restoreIntoList', () => {
  const list = [groupOf('1', 'A', 'B', 'C', 'D'), groupOf('2', 'E', 'F', 'G'), groupOf('3', 'H', 'I')];

  it.each<{ name: string; moved: string[]; back: string[]; text: string }>([
    {
      name: 'files rejoin a group still listed, in their places',
      moved: [p('1', 'B'), p('1', 'D')],
      back: [p('1', 'B'), p('1', 'D')],
      text: '1:A,B,C,D 2:E,F,G 3:H,I',
    },
    {
      name: 'a group the action dropped comes back at its place, with the file it kept',
      moved: [p('2', 'F'), p('2', 'G'), p('1', 'B')],
      back: [p('2', 'F'), p('2', 'G'), p('1', 'B')],
      text: '1:A,B,C,D 2:E,F,G 3:H,I',
    },
    {
      name: 'only what came back rejoins',
      moved: [p('2', 'F'), p('2', 'G')],
      back: [p('2', 'G')],
      text: '1:A,B,C,D 2:E,G 3:H,I',
    },
    {
      name: 'a group still of one file stays out',
      moved: [p('3', 'I'), p('2', 'G')],
      back: [p('2', 'G')],
      text: '1:A,B,C,D 2:E,F,G',
    },
    { name: 'nothing back, nothing changes', moved: [p('1', 'B')], back: [], text: '1:A,C,D 2:E,F,G 3:H,I' },
  ])('$name', ({ moved, back, text }) => {
    const { after, entry } = moveAway(list, moved);
    expect(listText(restoreIntoList(after, entry, new Set(back)))).toBe(text);
  });

  it('undoes two actions in reverse order back to the list as it was', () => {
    const first = moveAway(list, [p('1', 'B'), p('3', 'I')]);
    const second = moveAway(first.after, [p('1', 'C'), p('2', 'F'), p('2', 'G')]);
    expect(listText(second.after)).toBe('1:A,D');

    const undoneSecond = restoreIntoList(second.after, second.entry, new Set([p('1', 'C'), p('2', 'F'), p('2', 'G')]));
    expect(listText(undoneSecond)).toBe('1:A,C,D 2:E,F,G');
    expect(listText(restoreIntoList(undoneSecond, first.entry, new Set([p('1', 'B'), p('3', 'I')])))).toBe(
      listText(list),
    );
  });
});

describe('undo entries and outcomes', () => {
  it('keeps nothing to undo where no file has a place to come back from', () => {
    const groups = [groupOf('1', 'A', 'B')];
    expect(
      undoEntryOf({ successful: [p('1', 'B')], failed: [] }, groups, new Set([p('1', 'B')]), new Map()),
    ).toBeNull();
  });

  it('leaves the restored files unmarked and marks the rest as the automatic marking does', () => {
    const groups = [groupOf('1', 'A', 'B', 'C')];
    const marks = marksAfterRestore(groups, new Set([p('1', 'B')]), () => new Set([p('1', 'B'), p('1', 'C')]));
    expect([...marks]).toEqual([p('1', 'C')]);
  });

  it.each<[ActionResult, number, string]>([
    [{ successful: ['/a', '/b'], failed: [] }, 2, 'Restored 2 files'],
    [
      { successful: ['/a'], failed: [['/b', 'not restored: something else is at the original path now']] },
      2,
      'Restored 1 file; 1 could not be restored',
    ],
    [{ successful: ['/a'], failed: [] }, 1_500, 'Restored 1 file; cancelled after 1 of 1,500'],
  ])('%j of %i: %s', (result, sent, text) => {
    expect(restoreOutcome(result, sent).text).toBe(text);
  });
});
