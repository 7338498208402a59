// The page decides by the backend's codes; the words beside them are only shown.
import { describe, expect, it } from 'vitest';
import { buildActionRequest, failureMessage } from './file-actions';
import { dupFile, dupGroup } from '../test/duplicate-groups';
import { failuresOf, type DuplicateGroup, type GroupKindCode, type RefusalCode } from '../shared/scan-records';
import { mayHoldCopies } from '../shared/selection';

// A group of two equal-sized files of this kind, worded as no backend words it.
const groupOf = (kind_code: GroupKindCode): DuplicateGroup => ({
  ...dupGroup('1', [dupFile('/d/a'), dupFile('/d/b')]),
  comparison_method: 'Name-Only Match',
  match_percentage: 'n/a',
  kind_code,
});

describe('group kind', () => {
  it.each<{ kind: GroupKindCode; holdsCopies: boolean; compareContent: boolean }>([
    { kind: 'content', holdsCopies: true, compareContent: false },
    { kind: 'size_and_name', holdsCopies: true, compareContent: true },
    { kind: 'name_only', holdsCopies: false, compareContent: true },
  ])('$kind: copies $holdsCopies, contents compared $compareContent', ({ kind, holdsCopies, compareContent }) => {
    const group = groupOf(kind);
    expect(mayHoldCopies(group)).toBe(holdsCopies);
    const { request } = buildActionRequest([group], new Set(['/d/b']), 'trash');
    expect(request.files[0]?.compareContent).toBe(compareContent);
  });
});

describe('refusals', () => {
  const onPurpose = 'Failed to process 1 file(s): see Details above for why.';
  const system = 'Failed to process 1 file(s). They might be in use by another program.';
  it.each<{ code: RefusalCode; reason: string; message: string }>([
    { code: 'changed_since_scan', reason: 'busy', message: onPurpose },
    { code: 'link_target_protected', reason: 'busy', message: onPurpose },
    { code: 'no_hard_links', reason: 'busy', message: onPurpose },
    { code: 'failed', reason: 'changed since the scan', message: system },
    { code: 'protected_chosen', reason: 'not linked: ', message: system },
    { code: 'not_in_results', reason: 'too many links to the copy you keep', message: system },
  ])('$code worded "$reason": $message', ({ code, reason, message }) => {
    const failures = failuresOf({ successful: [], failed: [['/d/b', reason]], failed_codes: [code] });
    expect(failures).toEqual([{ path: '/d/b', reason, code }]);
    expect(failureMessage(failures)).toBe(message);
  });
});
