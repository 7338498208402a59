import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { formatFileSize } from '../shared/format-file-size';
import type { DuplicateGroup } from '../shared/scan-records';
import { dupFile, groupOf, quickGroupOf } from '../test/duplicate-groups';
import { ConfirmActionDialog } from './confirm-action-dialog';
import { buildActionRequest, type ActionMode } from './file-actions';

const p = (group: string, name: string) => `/data/${group}/${name}`;

describe('action request', () => {
  const deep = groupOf('1', 'A', 'B', 'C');
  const quick = quickGroupOf('2', 'quick', 'P', 'Q', 'R');
  const nameOnly = quickGroupOf('3', 'name-only', 'X', 'Y');
  const ref = (group: DuplicateGroup, name: string) => {
    const file = group.files.find((entry) => entry.name === name)!;
    return { path: file.full_path, size: file.size, modified: file.modified, fileId: file.file_id };
  };

  it.each<{ case: string; mode: ActionMode; marks: string[]; files: object[] }>([
    {
      case: 'deep-scan copies go with their state only',
      mode: 'trash',
      marks: [p('1', 'B'), p('1', 'C')],
      files: [
        { path: p('1', 'B'), size: 1024 },
        { path: p('1', 'C'), size: 1024 },
      ],
    },
    {
      case: 'a quick-scan copy names the unmarked files of its group',
      mode: 'trash',
      marks: [p('2', 'Q')],
      files: [{ ...ref(quick, 'Q'), keptCopies: [ref(quick, 'P'), ref(quick, 'R')] }],
    },
    {
      case: 'so does one marked by hand in a name-only group, for a permanent delete',
      mode: 'permanent',
      marks: [p('3', 'X'), p('2', 'P'), p('2', 'R')],
      files: [
        { ...ref(quick, 'P'), keptCopies: [ref(quick, 'Q')] },
        { ...ref(quick, 'R'), keptCopies: [ref(quick, 'Q')] },
        { ...ref(nameOnly, 'X'), keptCopies: [ref(nameOnly, 'Y')] },
      ],
    },
    {
      case: 'a move names no kept copies',
      mode: 'move',
      marks: [p('2', 'Q')],
      files: [ref(quick, 'Q')],
    },
    {
      case: 'a group with every file marked keeps none to name',
      mode: 'trash',
      marks: [p('3', 'X'), p('3', 'Y')],
      files: [ref(nameOnly, 'X'), ref(nameOnly, 'Y')],
    },
  ])('$case', ({ mode, marks, files }) => {
    const request = buildActionRequest([deep, quick, nameOnly], new Set(marks), mode);
    expect(request.files).toEqual(files);
    expect([...request.idByPath.keys()]).toEqual(files.map((file) => (file as { path: string }).path));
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
