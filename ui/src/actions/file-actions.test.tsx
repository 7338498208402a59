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
  it.each<{ mode: ActionMode; title: string; description: string; confirm: string; destination: boolean }>([
    {
      mode: 'permanent',
      title: 'Permanent Delete?',
      description: 'Delete 1 files (2 KB) permanently. This cannot be undone.',
      confirm: 'Yes, Delete',
      destination: false,
    },
    {
      mode: 'move',
      title: 'Move Files?',
      description: 'Move 1 files (2 KB) to the selected folder.',
      confirm: 'Yes, Move',
      destination: true,
    },
    {
      mode: 'trash',
      title: 'Move to Trash?',
      description: 'Move 1 files (2 KB) to your system Trash.',
      confirm: 'Yes, Move',
      destination: false,
    },
    {
      mode: 'hardlink',
      title: 'Replace with Hard Links?',
      description:
        'Replace 1 files (2 KB) with hard links to the copies you keep. A hard link makes the paths one file, so a ' +
        "later edit through either path changes both, and the file keeps the kept copy's permissions and times.",
      confirm: 'Yes, Replace',
      destination: false,
    },
    {
      mode: 'clone',
      title: 'Replace with Clones?',
      description:
        'Replace 1 files (2 KB) with clones of the copies you keep. A clone keeps two independent files that share ' +
        'storage until one is changed.',
      confirm: 'Yes, Replace',
      destination: false,
    },
  ])('reads right in mode $mode', ({ mode, title, description, confirm, destination }) => {
    const size = formatFileSize(dupFile('/x/a', 2048).size);
    render(
      <ConfirmActionDialog
        isOpen
        onClose={() => {}}
        onConfirm={() => {}}
        fileCount={1}
        totalSize={size}
        mode={mode}
        targetPath="/t"
        onBrowse={() => {}}
        binName="Trash"
      />,
    );
    const card = screen.getByRole('dialog', { name: title });
    expect(card).toHaveAttribute('aria-modal', 'true');
    expect(within(card).getByText(description)).toBeInTheDocument();
    expect(within(card).getByRole('button', { name: confirm })).toBeInTheDocument();
    expect(within(card).queryByText('Move Destination:') !== null).toBe(destination);
  });
});
