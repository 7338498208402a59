import { renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { SetStateAction } from 'react';
import { dupFile, dupGroup, groupOf, quickGroupOf } from '../test/duplicate-groups';
import type { DuplicateGroup } from '../shared/scan-records';
import { groupsLosingEveryCopy, MarkStore, markedBytes } from '../shared/selection';
import { useAutomaticMarking } from './use-automatic-marking';

const abc = groupOf('1', 'A', 'B', 'C');
const pair = groupOf('2', 'P', 'Q');
const five = ['1', '2', '3', '4', '5'].map((id) => groupOf(id, 'x', 'y', 'z'));
const id = (group: string, name: string) => `/data/${group}/${name}`;
const nameOnly = quickGroupOf('3', 'name-only', 'N1', 'N2');
const sameName = quickGroupOf('4', 'quick', 'S1', 'S2');
// A group that claims a size match but whose sizes differ.
const unequal = dupGroup('6', [dupFile('/data/6/U1', 10), dupFile('/data/6/U2', 11)], 'quick');

// A selection setter as React gives it: a set, or a function of the old one.
function selectionState(initial: string[]) {
  const state = { selection: new Set(initial) };
  const set = vi.fn((next: SetStateAction<Set<string>>) => {
    state.selection = typeof next === 'function' ? next(state.selection) : next;
  });
  return { state, set };
}

describe('automatic marking', () => {
  it.each<{ case: string; scanning: boolean; groups: DuplicateGroup[]; before: string[]; after: string[] }>([
    {
      case: 'a group A, B, C marks B and C',
      scanning: false,
      groups: [abc],
      before: [],
      after: [id('1', 'B'), id('1', 'C')],
    },
    { case: 'a pair marks its second file', scanning: false, groups: [pair], before: [], after: [id('2', 'Q')] },
    {
      case: 'the user marks are replaced, the first copy is kept',
      scanning: false,
      groups: [abc],
      before: [id('1', 'A'), id('1', 'B'), '/elsewhere'],
      after: [id('1', 'B'), id('1', 'C')],
    },
    {
      case: 'five stopped-scan groups mark all but their first files',
      scanning: false,
      groups: five,
      before: [],
      after: five.flatMap((group) => [id(group.id, 'y'), id(group.id, 'z')]),
    },
    {
      case: 'a running scan leaves the selection',
      scanning: true,
      groups: [abc],
      before: [id('1', 'A')],
      after: [id('1', 'A')],
    },
    { case: 'an empty list leaves the selection', scanning: false, groups: [], before: ['/gone'], after: ['/gone'] },
    {
      case: 'a name-only group is left unmarked beside a size-and-name group',
      scanning: false,
      groups: [nameOnly, sameName],
      before: [id('3', 'N2')],
      after: [id('4', 'S2')],
    },
    { case: 'a group of differing sizes is left unmarked', scanning: false, groups: [unequal], before: [], after: [] },
  ])('$case', ({ scanning, groups, before, after }) => {
    const { state, set } = selectionState(before);
    renderHook(() => useAutomaticMarking(scanning, groups, set));
    expect([...state.selection]).toEqual(after);
  });

  it('keeps the set it has when the marks it would set are the same', () => {
    const { state, set } = selectionState([id('2', 'Q')]);
    const before = state.selection;
    renderHook(() => useAutomaticMarking(false, [pair], set));
    expect(state.selection).toBe(before);
  });

  it('marks again when the list is replaced after a scan, not while it streams', () => {
    const { state, set } = selectionState([]);
    const { rerender } = renderHook(({ scanning, groups }) => useAutomaticMarking(scanning, groups, set), {
      initialProps: { scanning: true, groups: [abc] },
    });
    rerender({ scanning: true, groups: [abc, pair] });
    expect(set).not.toHaveBeenCalled();
    rerender({ scanning: false, groups: [abc, pair] });
    expect([...state.selection]).toEqual([id('1', 'B'), id('1', 'C'), id('2', 'Q')]);
    rerender({ scanning: false, groups: [pair] });
    expect([...state.selection]).toEqual([id('2', 'Q')]);
  });
});

describe('selection figures', () => {
  it.each<{ case: string; marks: string[]; lost: number }>([
    { case: 'one kept copy in each group', marks: [id('1', 'B'), id('1', 'C'), id('2', 'Q')], lost: 0 },
    { case: 'every file of one group', marks: [id('1', 'A'), id('1', 'B'), id('1', 'C'), id('2', 'Q')], lost: 1 },
    {
      case: 'every file of both groups',
      marks: [id('1', 'A'), id('1', 'B'), id('1', 'C'), id('2', 'P'), id('2', 'Q')],
      lost: 2,
    },
    { case: 'nothing marked', marks: [], lost: 0 },
  ])('counts the groups that would lose every copy: $case', ({ marks, lost }) => {
    expect(groupsLosingEveryCopy([abc, pair], new Set(marks))).toHaveLength(lost);
  });

  it('sums the sizes of listed marked files only', () => {
    const sized = dupGroup('7', [
      dupFile('/s/a', 1000),
      dupFile('/s/b', 24),
      { ...dupFile('/s/c'), size: undefined as unknown as number },
    ]);
    expect(markedBytes([sized], new Set(['/s/a', '/s/b', '/s/c', '/not/listed']))).toBe(1024);
    expect(markedBytes([sized], new Set())).toBe(0);
  });
});

describe('the marks of the window', () => {
  it('keeps the marked bytes of the listed files through toggles, replacements and a new list', () => {
    const sized = dupGroup('8', [dupFile('/s/a', 1000), dupFile('/s/b', 24), dupFile('/s/c', 3)]);
    const marks = new MarkStore();
    marks.replace(new Set(['/s/b', '/not/listed']));
    expect(marks.bytesIn([sized])).toBe(24);
    marks.toggle('/s/a', 1000);
    marks.toggle('/s/c', 3);
    marks.toggle('/s/b', 24);
    expect(marks.bytesIn([sized])).toBe(1003);
    expect([...marks.files].sort()).toEqual(['/not/listed', '/s/a', '/s/c']);
    marks.replace((current) => new Set([...current].filter((file) => file !== '/s/a')));
    expect(marks.bytesIn([sized])).toBe(3);
    expect(marks.bytesIn([])).toBe(0);
    // A toggle on a list whose sum is not known yet is summed afresh.
    const other = [dupGroup('9', [dupFile('/t/x', 7), dupFile('/t/y', 9)])];
    marks.toggle('/t/y', 9);
    expect(marks.bytesIn(other)).toBe(9);
  });

  it('tells its subscribers of each change, and a same-set replacement is none', () => {
    const marks = new MarkStore();
    const heard = vi.fn();
    const stop = marks.subscribe(heard);
    const version = marks.getVersion();
    marks.toggle('/a', 1);
    marks.replace((current) => current);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(marks.getVersion()).toBe(version + 1);
    stop();
    marks.toggle('/a', 1);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(marks.size).toBe(0);
  });
});
