import { renderHook } from '@testing-library/react';
import { act, type SetStateAction } from 'react';
import { describe, expect, it } from 'vitest';
import { dupFile, dupGroup, quickGroupOf } from '../test/duplicate-groups';
import type { DuplicateFile, DuplicateGroup } from '../shared/scan-records';
import { FIRST_LISTED, smartMarks, type KeepRule, type MarkingRule } from './smart-select';
import { useAutomaticMarking } from './use-automatic-marking';

// A file with a modification time.
const at = (path: string, modified: number): DuplicateFile => ({ ...dupFile(path), modified });

// Listed order, modification times and path lengths all disagree: the
// newest is listed first, the oldest second, the shortest path third and
// the longest last.
const mixed = dupGroup('1', [
  at('/m/bb/new.txt', 300),
  at('/m/bb/old.txt', 100),
  at('/m/s.txt', 200),
  at('/m/bbbb/long.txt', 250),
]);
// Equal times and equal path lengths: the first listed wins every tie.
const tied = dupGroup('2', [at('/t/b.txt', 50), at('/t/a.txt', 50), at('/t/c.txt', 50)]);
const nameOnly = quickGroupOf('3', 'name-only', 'N1', 'N2');
// Claims a size match, but the sizes differ.
const unequal = dupGroup('4', [dupFile('/u/one', 10), dupFile('/u/two', 11)], 'quick');
// A file without a time (an older backend) leaves the first listed kept.
const untimed = dupGroup('5', [at('/x/a', 9), dupFile('/x/b'), at('/x/c', 1)]);

const unmarked = (groups: DuplicateGroup[], rule: MarkingRule) => {
  const marks = smartMarks(groups, rule);
  return groups.map((group) => group.files.filter((file) => !marks.has(file.id)).map((file) => file.id));
};
const keep = (rule: KeepRule): MarkingRule => ({ keep: rule, insideFolder: null });
const everyGroup = [mixed, tied, nameOnly, unequal, untimed];
const all = (group: DuplicateGroup) => group.files.map((file) => file.id);

describe('Smart Select rules', () => {
  it.each<{ rule: MarkingRule; kept: string[][] }>([
    {
      rule: FIRST_LISTED,
      kept: [['/m/bb/new.txt'], ['/t/b.txt'], all(nameOnly), all(unequal), ['/x/a']],
    },
    { rule: keep('oldest'), kept: [['/m/bb/old.txt'], ['/t/b.txt'], all(nameOnly), all(unequal), ['/x/a']] },
    { rule: keep('newest'), kept: [['/m/bb/new.txt'], ['/t/b.txt'], all(nameOnly), all(unequal), ['/x/a']] },
    { rule: keep('shortest'), kept: [['/m/s.txt'], ['/t/b.txt'], all(nameOnly), all(unequal), ['/x/a']] },
    { rule: keep('longest'), kept: [['/m/bbbb/long.txt'], ['/t/b.txt'], all(nameOnly), all(unequal), ['/x/a']] },
  ])(
    'keeps one copy per group by $rule.keep, ties to the first listed, and never marks name-only or unequal groups',
    ({ rule, kept }) => {
      expect(unmarked(everyGroup, rule)).toEqual(kept);
    },
  );

  it.each<{ what: string; folder: string; fallback: KeepRule; kept: string[][] }>([
    {
      what: 'keeps every copy inside the folder, and its subfolders',
      folder: '/m/bb',
      fallback: 'first',
      kept: [['/m/bb/new.txt', '/m/bb/old.txt'], ['/t/b.txt']],
    },
    {
      what: 'falls back to the rule in force where a group has no copy inside',
      folder: '/m/bbbb',
      fallback: 'oldest',
      kept: [['/m/bbbb/long.txt'], ['/t/b.txt']],
    },
    {
      what: 'does not take a folder whose name only begins the same',
      folder: '/m/b',
      fallback: 'shortest',
      kept: [['/m/s.txt'], ['/t/b.txt']],
    },
    {
      what: 'takes a folder given with its trailing slash',
      folder: '/t/',
      fallback: 'newest',
      kept: [['/m/bb/new.txt'], all(tied)],
    },
  ])('inside a folder: $what', ({ folder, fallback, kept }) => {
    expect(unmarked([mixed, tied], { keep: fallback, insideFolder: folder })).toEqual(kept);
  });

  it('leaves name-only groups alone even with copies inside the folder', () => {
    expect(smartMarks([nameOnly, unequal], { keep: 'oldest', insideFolder: '/data/3' }).size).toBe(0);
  });
});

function markedState() {
  const state = { marks: new Set<string>() };
  const set = (next: SetStateAction<Set<string>>) => {
    state.marks = typeof next === 'function' ? next(state.marks) : next;
  };
  return { state, set };
}

describe('the marking rule in force', () => {
  it('re-marks at once, and keeps the rule for the lists that follow: an action and a later scan', () => {
    const { state, set } = markedState();
    const { result, rerender } = renderHook(({ scanning, groups }) => useAutomaticMarking(scanning, groups, set), {
      initialProps: { scanning: false, groups: [mixed, tied] },
    });
    expect([...state.marks].sort()).toEqual(['/m/bb/old.txt', '/m/bbbb/long.txt', '/m/s.txt', '/t/a.txt', '/t/c.txt']);

    act(() => result.current.chooseRule(keep('oldest')));
    expect(result.current.rule).toEqual(keep('oldest'));
    expect(state.marks.has('/m/bb/old.txt')).toBe(false);

    // A file action drops the oldest copy (and sets first-listed marks of its own).
    const afterAction = dupGroup(
      '1',
      mixed.files.filter((file) => file.id !== '/m/bb/old.txt'),
    );
    set(new Set(['/m/s.txt', '/m/bbbb/long.txt']));
    rerender({ scanning: false, groups: [afterAction] });
    expect([...state.marks].sort()).toEqual(['/m/bb/new.txt', '/m/bbbb/long.txt']);

    // A later scan of the run ends with the rule still in force.
    const later = dupGroup('9', [at('/n/late', 9), at('/n/early', 1)]);
    rerender({ scanning: true, groups: [] });
    rerender({ scanning: true, groups: [later] });
    expect(state.marks.has('/n/late')).toBe(false);
    rerender({ scanning: false, groups: [later] });
    expect([...state.marks]).toEqual(['/n/late']);
  });

  it('re-marks on choosing the rule already in force, over the marks changed by hand', () => {
    const { state, set } = markedState();
    const { result } = renderHook(() => useAutomaticMarking(false, [tied], set));
    set(new Set(['/t/b.txt']));
    act(() => result.current.chooseRule(FIRST_LISTED));
    expect([...state.marks]).toEqual(['/t/a.txt', '/t/c.txt']);
  });

  it('changes nothing while a scan runs, but keeps the rule for its end', () => {
    const { state, set } = markedState();
    const { result, rerender } = renderHook(({ scanning }) => useAutomaticMarking(scanning, [mixed], set), {
      initialProps: { scanning: true },
    });
    act(() => result.current.chooseRule(keep('shortest')));
    expect(state.marks.size).toBe(0);
    rerender({ scanning: false });
    expect(state.marks.has('/m/s.txt')).toBe(false);
    expect(state.marks.size).toBe(3);
  });
});
