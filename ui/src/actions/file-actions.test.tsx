import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { formatFileSize } from '../shared/format-file-size';
import type { DuplicateGroup } from '../shared/scan-records';
import { dupFile, dupGroup, quickGroupOf, recorded } from '../test/duplicate-groups';
import { ConfirmActionDialog } from './confirm-action-dialog';
import { buildActionRequest, type ActionMode } from './file-actions';

const p = (group: string, name: string) => `/data/${group}/${name}`;

describe('action request', () => {
  const deep = dupGroup(
    '1',
    ['A', 'B', 'C'].map((name) => recorded(dupFile(p('1', name)))),
  );
  const quick = quickGroupOf('2', 'quick', 'P', 'Q', 'R');
  const nameOnly = quickGroupOf('3', 'name-only', 'X', 'Y');
  const ref = (group: DuplicateGroup, name: string) => {
    const file = group.files.find((entry) => entry.name === name)!;
    return {
      path: file.full_path,
      size: file.size,
      modified: file.modified,
      fileId: file.file_id,
      statusChanged: file.status_changed,
    };
  };
  const keeping = (group: DuplicateGroup, name: string, kept: string[], compareContent: boolean) => ({
    ...ref(group, name),
    keptCopies: kept.map((keptName) => ref(group, keptName)),
    compareContent,
  });

  it.each<{ case: string; mode: ActionMode; marks: string[]; consent?: boolean; request: object }>([
    {
      case: 'deep-scan copies name the kept ones, whose content the scan compared',
      mode: 'trash',
      marks: [p('1', 'B'), p('1', 'C')],
      request: { files: [keeping(deep, 'B', ['A'], false), keeping(deep, 'C', ['A'], false)] },
    },
    {
      case: 'a quick-scan copy names the unmarked files of its group, to compare with',
      mode: 'trash',
      marks: [p('2', 'Q')],
      request: { files: [keeping(quick, 'Q', ['P', 'R'], true)] },
    },
    {
      case: 'so does one marked by hand in a name-only group, for a permanent delete',
      mode: 'permanent',
      marks: [p('3', 'X'), p('2', 'P'), p('2', 'R')],
      request: {
        files: [
          keeping(quick, 'P', ['Q'], true),
          keeping(quick, 'R', ['Q'], true),
          keeping(nameOnly, 'X', ['Y'], true),
        ],
      },
    },
    {
      case: 'a group with every file marked, without consent, keeps none and asks for no loss',
      mode: 'trash',
      marks: [p('3', 'X'), p('3', 'Y'), p('1', 'B')],
      request: { files: [keeping(deep, 'B', ['A', 'C'], false), ref(nameOnly, 'X'), ref(nameOnly, 'Y')] },
    },
    {
      case: 'a group with every file marked, with consent, carries it',
      mode: 'permanent',
      marks: [p('1', 'A'), p('1', 'B'), p('1', 'C'), p('2', 'Q')],
      consent: true,
      request: {
        files: [ref(deep, 'A'), ref(deep, 'B'), ref(deep, 'C'), keeping(quick, 'Q', ['P', 'R'], true)],
        loseEveryCopy: true,
      },
    },
    {
      case: 'a consent left over with no group emptied is not sent',
      mode: 'trash',
      marks: [p('1', 'C')],
      consent: true,
      request: { files: [keeping(deep, 'C', ['A', 'B'], false)] },
    },
    {
      case: 'a move names no kept copies and no consent: every copy stays, in the destination',
      mode: 'move',
      marks: [p('2', 'Q'), p('3', 'X'), p('3', 'Y')],
      consent: true,
      request: { files: [ref(quick, 'Q'), ref(nameOnly, 'X'), ref(nameOnly, 'Y')] },
    },
    {
      case: 'a link names the kept copies to link to, and never the consent: no copy is lost',
      mode: 'hardlink',
      marks: [p('1', 'B'), p('3', 'X'), p('3', 'Y')],
      consent: true,
      request: { files: [keeping(deep, 'B', ['A', 'C'], false), ref(nameOnly, 'X'), ref(nameOnly, 'Y')] },
    },
  ])('$case', ({ mode, marks, consent = false, request }) => {
    const built = buildActionRequest([deep, quick, nameOnly], new Set(marks), mode, consent);
    expect(built.request).toStrictEqual(request);
    expect([...built.idByPath.keys()]).toEqual(built.request.files.map((file) => file.path));
  });
});

describe('ConfirmActionDialog', () => {
  const renderDialog = (mode: ActionMode, binName = 'Trash') =>
    render(
      <ConfirmActionDialog
        isOpen
        onClose={() => {}}
        onConfirm={() => {}}
        fileCount={3}
        totalSize={formatFileSize(dupFile('/x/a', 2048).size)}
        mode={mode}
        targetPath="/t"
        onBrowse={() => {}}
        binName={binName}
      />,
    );

  it.each<ActionMode>(['permanent', 'move', 'trash', 'hardlink', 'clone'])(
    'asks in mode %s as a modal card that says how much goes; only a move shows where',
    (mode) => {
      renderDialog(mode);
      const card = screen.getByRole('dialog');
      expect(card).toHaveAttribute('aria-modal', 'true');
      expect(card).toHaveAccessibleDescription(expect.stringContaining('3 files (2 KB)'));
      expect(within(card).getByRole('button', { name: /^Yes, / })).toBeEnabled();
      expect(within(card).queryByText('Move Destination:') !== null).toBe(mode === 'move');
    },
  );

  it("warns that a permanent deletion is final, and names the system's own bin", () => {
    renderDialog('permanent');
    expect(screen.getByRole('dialog')).toHaveAccessibleDescription(expect.stringContaining('cannot be undone'));
    renderDialog('trash', 'Recycle Bin');
    expect(screen.getByRole('dialog', { name: 'Move to Recycle Bin?' })).toHaveAccessibleDescription(
      expect.stringContaining('Recycle Bin'),
    );
  });
});
