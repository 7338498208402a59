import { renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { dupFile, dupGroup, groupOf } from '../test/duplicate-groups';
import type { DuplicateGroup } from '../shared/scan-records';
import { markedBytes, toggleFile } from './selection';
import { useAutomaticMarking } from './use-automatic-marking';

const abc = groupOf('1', 'A', 'B', 'C');
const pair = groupOf('2', 'P', 'Q');
const five = ['1', '2', '3', '4', '5'].map((id) => groupOf(id, 'x', 'y', 'z'));
const id = (group: string, name: string) => `/data/${group}/${name}`;

describe('automatic marking', () => {
  it.each<{ case: string; scanning: boolean; groups: DuplicateGroup[]; before: string[]; after: string[] }>([
    { case: 'a group A, B, C marks B and C', scanning: false, groups: [abc], before: [], after: [id('1', 'B'), id('1', 'C')] },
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
    { case: 'a running scan leaves the selection', scanning: true, groups: [abc], before: [id('1', 'A')], after: [id('1', 'A')] },
    { case: 'an empty list leaves the selection', scanning: false, groups: [], before: ['/gone'], after: ['/gone'] },
  ])('$case', ({ scanning, groups, before, after }) => {
    let selection = new Set(before);
    const setSelection = vi.fn((next: Set<string>) => {
      selection = next;
    });
    renderHook(() => useAutomaticMarking(scanning, groups, setSelection));
    expect([...selection]).toEqual(after);
  });

  it('marks again when the list is replaced after a scan, not while it streams', () => {
    const setSelection = vi.fn();
    const { rerender } = renderHook(({ scanning, groups }) => useAutomaticMarking(scanning, groups, setSelection), {
      initialProps: { scanning: true, groups: [abc] },
    });
    rerender({ scanning: true, groups: [abc, pair] });
    expect(setSelection).not.toHaveBeenCalled();
    rerender({ scanning: false, groups: [abc, pair] });
    rerender({ scanning: false, groups: [pair] });
    expect(setSelection.mock.calls.map(([marks]) => [...(marks as Set<string>)])).toEqual([
      [id('1', 'B'), id('1', 'C'), id('2', 'Q')],
      [id('2', 'Q')],
    ]);
  });
});

describe('selection figures', () => {
  it('toggles one file without changing the old set', () => {
    const before = new Set(['a']);
    expect([...toggleFile(before, 'b')]).toEqual(['a', 'b']);
    expect([...toggleFile(before, 'a')]).toEqual([]);
    expect([...before]).toEqual(['a']);
  });

  it('sums the sizes of listed marked files only', () => {
    const sized = dupGroup('7', [dupFile('/s/a', 1000), dupFile('/s/b', 24), { ...dupFile('/s/c'), size: undefined as unknown as number }]);
    expect(markedBytes([sized], new Set(['/s/a', '/s/b', '/s/c', '/not/listed']))).toBe(1024);
    expect(markedBytes([sized], new Set())).toBe(0);
  });
});
