import { isProtected, type DuplicateFile, type DuplicateGroup } from '../shared/scan-records';
import { mayHoldCopies } from '../shared/selection';
import { ITEMS_PER_CLOCK_CHECK, type SlicedWork } from '../shared/sliced-work';

// Which copy of a group stays unmarked.
export type KeepRule = 'first' | 'oldest' | 'newest' | 'shortest' | 'longest';

// The rule of the automatic marking. With `insideFolder`, the copies inside
// that folder stay; groups without a copy there follow `keep`.
export interface MarkingRule {
  keep: KeepRule;
  insideFolder: string | null;
}

export const FIRST_LISTED: MarkingRule = { keep: 'first', insideFolder: null };

// How far a file is from being the one kept; the least wins, ties go to the
// first listed. NaN when the file lacks what the rule compares.
const DISTANCE: Record<Exclude<KeepRule, 'first'>, (file: DuplicateFile) => number> = {
  oldest: (file) => file.modified ?? NaN,
  newest: (file) => -(file.modified ?? NaN),
  shortest: (file) => file.full_path.length,
  longest: (file) => -file.full_path.length,
};

// The index of the copy the rule keeps. A group where a file lacks the
// compared value keeps its first listed file, as without a rule.
function keptIndex(files: readonly DuplicateFile[], keep: KeepRule): number {
  if (keep === 'first') return 0;
  const distance = DISTANCE[keep];
  let best = 0;
  let bestDistance = distance(files[0]!);
  if (!Number.isFinite(bestDistance)) return 0;
  for (let index = 1; index < files.length; index += 1) {
    const value = distance(files[index]!);
    if (!Number.isFinite(value)) return 0;
    if (value < bestDistance) {
      best = index;
      bestDistance = value;
    }
  }
  return best;
}

// The folder as a prefix that only its own contents start with.
function folderPrefix(folder: string): string {
  if (folder.endsWith('/') || folder.endsWith('\\')) return folder;
  return folder.includes('/') || !folder.includes('\\') ? `${folder}/` : `${folder}\\`;
}

// The marks of `rule` for every group that may hold copies: all files but
// the kept ones. Groups that cannot hold copies (name-only matches, differing
// sizes) get no mark from any rule. A protected file is never marked and is
// a kept copy: in a group that holds one, every other copy is marked (but
// those the rule's folder keeps). One pass over the files.
export function smartMarks(groups: readonly DuplicateGroup[], rule: MarkingRule): Set<string> {
  const work = markingWork(groups, rule);
  work.run(() => true);
  return work.marks;
}

// The marks of `smartMarks` worked out a few groups at a time, with the
// bytes of the marked files summed on the way (each file once).
export interface MarkingWork extends SlicedWork {
  readonly marks: Set<string>;
  readonly bytes: number;
}

export function markingWork(groups: readonly DuplicateGroup[], rule: MarkingRule): MarkingWork {
  const marks = new Set<string>();
  const prefix = rule.insideFolder === null ? null : folderPrefix(rule.insideFolder);
  let bytes = 0;
  let next = 0;
  const mark = (file: DuplicateFile) => {
    if (marks.has(file.id)) return;
    marks.add(file.id);
    bytes += file.size ?? 0;
  };
  const markGroup = (group: DuplicateGroup) => {
    const { files } = group;
    if (files.length < 2 || !mayHoldCopies(group)) return;
    if (files.some(isProtected)) {
      for (const file of files) {
        if (!isProtected(file) && (prefix === null || !file.full_path.startsWith(prefix))) mark(file);
      }
      return;
    }
    if (prefix !== null) {
      let inside = 0;
      for (const file of files) if (file.full_path.startsWith(prefix)) inside += 1;
      if (inside > 0) {
        for (const file of files) if (!file.full_path.startsWith(prefix)) mark(file);
        return;
      }
    }
    const kept = keptIndex(files, rule.keep);
    for (let index = 0; index < files.length; index += 1) if (index !== kept) mark(files[index]!);
  };
  return {
    marks,
    get bytes() {
      return bytes;
    },
    run(more) {
      while (next < groups.length) {
        const end = Math.min(groups.length, next + ITEMS_PER_CLOCK_CHECK);
        for (; next < end; next += 1) markGroup(groups[next]!);
        if (next < groups.length && !more()) return false;
      }
      return true;
    },
  };
}
