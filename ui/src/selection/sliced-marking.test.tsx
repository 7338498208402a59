import { act, renderHook, waitFor } from '@testing-library/react';
import type { SetStateAction } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { DuplicateGroup } from '../shared/scan-records';
import { markedBytes, type MarkedSum } from '../shared/selection';
import { ITEMS_PER_CLOCK_CHECK } from '../shared/sliced-work';
import { dupFile, dupGroup } from '../test/duplicate-groups';
import { FIRST_LISTED, smartMarks, type MarkingRule } from './smart-select';
import { useAutomaticMarking } from './use-automatic-marking';

// Lists long enough to take many slices when each slice has no time at all
// (one clock check's worth of groups each). Sizes differ from group to
// group, so a wrong sum shows; the shortest path is listed second.
const SLICES = 20;
const listOf = (name: string, count = SLICES * ITEMS_PER_CLOCK_CHECK): DuplicateGroup[] =>
  Array.from({ length: count }, (_, index) =>
    dupGroup(`${name}${index}`, [
      dupFile(`/${name}/${index}/first`, index + 1),
      dupFile(`/${name}/${index}/b`, index + 1),
      dupFile(`/${name}/${index}/third`, index + 1),
    ]),
  );
const NO_TIME = 0;

// The marks as the hook sets them, with every call kept.
function marksState() {
  const state = { marks: new Set<string>(['/earlier']) };
  const set = vi.fn((next: SetStateAction<Set<string>>, _known?: MarkedSum) => {
    state.marks = typeof next === 'function' ? next(state.marks) : next;
  });
  return { state, set };
}

describe('automatic marks of a long list', () => {
  it('keep the old marks while pending, then replace them in one update with their sum', async () => {
    const groups = listOf('x');
    const { state, set } = marksState();
    const { result } = renderHook(() => useAutomaticMarking(false, groups, set, NO_TIME));
    expect(result.current.pending).toBe(true);
    expect(set).not.toHaveBeenCalled();
    expect([...state.marks]).toEqual(['/earlier']);

    await waitFor(() => expect(result.current.pending).toBe(false));
    expect(set).toHaveBeenCalledTimes(1);
    expect(state.marks).toEqual(smartMarks(groups, FIRST_LISTED));
    expect(set.mock.calls[0]![1]).toEqual({ groups, bytes: markedBytes(groups, state.marks) });
  });

  it('leave alone a list a file action marked through marksOf', async () => {
    const { state, set } = marksState();
    const { result, rerender } = renderHook(({ groups }) => useAutomaticMarking(false, groups, set, NO_TIME), {
      initialProps: { groups: older },
    });
    await waitFor(() => expect(result.current.pending).toBe(false));
    expect(set).toHaveBeenCalledTimes(1);

    // As a file action does: the marks of the list it leaves, then that list.
    state.marks = result.current.marksOf(newer);
    rerender({ groups: newer });
    expect(result.current.pending).toBe(false);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(set).toHaveBeenCalledTimes(1);
    expect(state.marks).toEqual(smartMarks(newer, FIRST_LISTED));
  });

  const shortest: MarkingRule = { keep: 'shortest', insideFolder: null };
  it.each<{
    case: string;
    change: (hook: {
      rerender: (props: { scanning: boolean; groups: DuplicateGroup[] }) => void;
      chooseRule: (rule: MarkingRule) => void;
      unmount: () => void;
    }) => void;
    // The list and rule whose marks land in the end; null: none land.
    lands: { groups: DuplicateGroup[]; rule: MarkingRule } | null;
  }>([
    {
      case: 'a newer list',
      change: ({ rerender }) => rerender({ scanning: false, groups: newer }),
      lands: { groups: newer, rule: FIRST_LISTED },
    },
    {
      case: 'another rule',
      change: ({ chooseRule }) => chooseRule(shortest),
      lands: { groups: older, rule: shortest },
    },
    { case: 'a scan starting', change: ({ rerender }) => rerender({ scanning: true, groups: [] }), lands: null },
    { case: 'the window closing', change: ({ unmount }) => unmount(), lands: null },
  ])('are dropped half-way for $case', async ({ change, lands }) => {
    const { state, set } = marksState();
    const { result, rerender, unmount } = renderHook(
      ({ scanning, groups }) => useAutomaticMarking(scanning, groups, set, NO_TIME),
      { initialProps: { scanning: false, groups: older } },
    );
    expect(result.current.pending).toBe(true);
    let unmounted = false;
    const close = () => {
      unmounted = true;
      unmount();
    };
    act(() => change({ rerender, chooseRule: (rule) => result.current.chooseRule(rule), unmount: close }));

    // Long enough for every slice of the old list to have run.
    await new Promise((resolve) => setTimeout(resolve, 50));
    // An unmounted hook keeps its last answer.
    if (!unmounted) await waitFor(() => expect(result.current.pending).toBe(false));
    if (lands === null) {
      expect(set).not.toHaveBeenCalled();
      expect([...state.marks]).toEqual(['/earlier']);
    } else {
      expect(set).toHaveBeenCalledTimes(1);
      expect(state.marks).toEqual(smartMarks(lands.groups, lands.rule));
    }
  });
});

const older = listOf('old');
const newer = listOf('new');
