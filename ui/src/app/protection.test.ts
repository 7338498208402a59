// Protected copies across the features: never marked by any rule, never sent
// to an action, counted as kept, and never in the reclaimable figures.
import { describe, expect, it } from 'vitest';
import { buildActionRequest } from '../actions/file-actions';
import type { DuplicateFile, ProtectionReason } from '../shared/scan-records';
import { groupsLosingEveryCopy, markedBytes } from '../shared/selection';
import { FIRST_LISTED, smartMarks, type MarkingRule } from '../selection/smart-select';
import { dupFile, dupGroup } from '../test/duplicate-groups';

const guarded = (path: string, reason: ProtectionReason, size = 1024): DuplicateFile => ({
  ...dupFile(path, size),
  protected: reason,
});
const timed = (file: DuplicateFile, modified: number): DuplicateFile => ({ ...file, modified });

// The first listed copy is protected, then one in the middle, then all.
const systemFirst = dupGroup('1', [guarded('/usr/lib/a.so', 'system'), dupFile('/tmp/a.so'), dupFile('/tmp/b.so')]);
const chosenLast = dupGroup('2', [timed(dupFile('/w/new.jpg'), 300), timed(guarded('/keep/old.jpg', 'chosen'), 100)]);
const allProtected = dupGroup('3', [guarded('/r/.git/o1', 'repository'), guarded('/s/.git/o1', 'repository')]);
const unprotected = dupGroup('4', [dupFile('/x/a'), dupFile('/x/b')]);
const quick = dupGroup('5', [dupFile('/q/a.txt'), guarded('/etc/a.txt', 'package')], 'quick');
const nameOnly = dupGroup('6', [guarded('/etc/n', 'system'), dupFile('/n/n', 9)], 'name-only');
const insideRule = dupGroup('7', [guarded('/p/a', 'chosen'), dupFile('/keep/b'), dupFile('/y/c')]);
const groups = [systemFirst, chosenLast, allProtected, unprotected, quick, nameOnly, insideRule];

const rule = (keep: MarkingRule['keep'], insideFolder: string | null = null): MarkingRule => ({ keep, insideFolder });

describe('protected copies', () => {
  it.each<{ rule: MarkingRule; marked: string[] }>([
    {
      rule: FIRST_LISTED,
      marked: ['/tmp/a.so', '/tmp/b.so', '/w/new.jpg', '/x/b', '/q/a.txt', '/keep/b', '/y/c'],
    },
    // The newest would be kept without protection; the protected copy is kept instead.
    { rule: rule('newest'), marked: ['/tmp/a.so', '/tmp/b.so', '/w/new.jpg', '/x/b', '/q/a.txt', '/keep/b', '/y/c'] },
    // A folder's copies are kept beside the protected one.
    {
      rule: rule('first', '/keep'),
      marked: ['/tmp/a.so', '/tmp/b.so', '/w/new.jpg', '/x/b', '/q/a.txt', '/y/c'],
    },
  ])(
    'a rule ($rule.keep, inside $rule.insideFolder) marks every unprotected copy of a group with a protected one',
    ({ rule: marking, marked }) => {
      expect([...smartMarks(groups, marking)]).toEqual(marked);
    },
  );

  it.each<{ case: string; marks: string[]; bytes: number; losing: number; sent: string[] }>([
    {
      case: 'marks of protected files (from an older list) count for nothing and are never sent',
      marks: ['/usr/lib/a.so', '/keep/old.jpg', '/r/.git/o1', '/s/.git/o1'],
      bytes: 0,
      losing: 0,
      sent: [],
    },
    {
      case: 'every file marked still keeps the protected copies',
      marks: groups.flatMap((group) => group.files.map((file) => file.id)),
      bytes: 8 * 1024 + 9,
      losing: 1, // only the group without a protected copy
      sent: ['/tmp/a.so', '/tmp/b.so', '/w/new.jpg', '/x/a', '/x/b', '/q/a.txt', '/n/n', '/keep/b', '/y/c'],
    },
  ])('$case', ({ marks, bytes, losing, sent }) => {
    const selection = new Set(marks);
    expect(markedBytes(groups, selection)).toBe(bytes);
    expect(groupsLosingEveryCopy(groups, selection)).toHaveLength(losing);
    expect(buildActionRequest(groups, selection, 'trash').request.files.map((file) => file.path)).toEqual(sent);
  });

  it('names a protected copy as the copy kept when an unverified copy is removed', () => {
    const { request } = buildActionRequest([quick], new Set(['/q/a.txt']), 'trash');
    expect(request.files).toEqual([
      { path: '/q/a.txt', size: 1024, keptCopies: [{ path: '/etc/a.txt', size: 1024 }], compareContent: true },
    ]);
  });
});
