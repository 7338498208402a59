import { useDeferredValue, useMemo, useState, useSyncExternalStore } from 'react';
import type { DuplicateGroup } from '../../shared/scan-records';
import type { MarkedFiles } from '../../shared/selection';

// Each group's full paths in lower case, worked out once per group record:
// typing into the filter then only searches.
const searchTexts = new WeakMap<DuplicateGroup, string>();

function searchText(group: DuplicateGroup): string {
  let text = searchTexts.get(group);
  if (text === undefined) {
    // A full path holds the file's folder and its name; a line break is in
    // no path's text the filter is typed into, so no match runs across files.
    text = group.files.map((file) => file.full_path.toLowerCase()).join('\n');
    searchTexts.set(group, text);
  }
  return text;
}

// The groups, in their order, with a file whose name or path holds `text`,
// whatever its letter case. An empty text matches every group.
export function groupsMatching(groups: readonly DuplicateGroup[], text: string): readonly DuplicateGroup[] {
  if (text === '') return groups;
  const needle = text.toLowerCase();
  return groups.filter((group) => searchText(group).includes(needle));
}

// How many marked files lie in `groups` but not in `shown`.
export function markedOutside(
  groups: readonly DuplicateGroup[],
  shown: readonly DuplicateGroup[],
  marks: MarkedFiles,
): number {
  if (shown === groups || marks.size === 0) return 0;
  const visible = new Set(shown);
  let hidden = 0;
  for (const group of groups) {
    if (visible.has(group)) continue;
    for (const file of group.files) if (marks.has(file.id)) hidden += 1;
  }
  return hidden;
}

const fixedMarks = () => () => {};

// The filter of the results list: the text typed, the groups it lets
// through, and how many marked files it hides (kept up to date as marks
// change). It narrows what is shown only: the marks and what acts on them
// stay with every group.
export function useGroupFilter(groups: readonly DuplicateGroup[], marks: MarkedFiles) {
  const [text, setText] = useState('');
  // A long list is searched after the keystroke is drawn.
  const applied = useDeferredValue(text);
  const shown = useMemo(() => groupsMatching(groups, applied), [groups, applied]);
  const hiddenMarks = useSyncExternalStore(marks.subscribe ?? fixedMarks, () => markedOutside(groups, shown, marks));
  return { text, setText, active: applied !== '', shown, hiddenMarks };
}
