import type { DuplicateGroup } from '../shared/scan-records';

export type ActionMode = 'trash' | 'permanent' | 'move';

export const ACTION_COMMANDS: Record<ActionMode, string> = {
  trash: 'delete_files',
  permanent: 'permanently_delete_files',
  move: 'move_files_to_folder',
};

// The full paths of the marked files, group by group in list order, with the
// way back from each path to its file id.
export function collectMarkedPaths(
  groups: readonly DuplicateGroup[],
  selection: ReadonlySet<string>,
): { paths: string[]; idByPath: Map<string, string> } {
  const paths: string[] = [];
  const idByPath = new Map<string, string>();
  for (const group of groups) {
    for (const file of group.files) {
      if (!selection.has(file.id)) continue;
      paths.push(file.full_path);
      idByPath.set(file.full_path, file.id);
    }
  }
  return { paths, idByPath };
}

// The list after an action: processed files leave their groups, and a group
// left with fewer than two files is no longer a set of duplicates.
export function removeProcessedFiles(
  groups: readonly DuplicateGroup[],
  processed: ReadonlySet<string>,
): DuplicateGroup[] {
  return groups
    .map((group) => ({ ...group, files: group.files.filter((file) => !processed.has(file.id)) }))
    .filter((group) => group.files.length > 1);
}

export interface ConfirmationText {
  title: string;
  description: string;
  confirmLabel: string;
}

export function confirmationText(mode: ActionMode, fileCount: number, totalSize: string, binName: string): ConfirmationText {
  const amount = `${fileCount} files (${totalSize})`;
  switch (mode) {
    case 'permanent':
      return {
        title: 'Permanent Delete?',
        description: `Delete ${amount} permanently. This cannot be undone.`,
        confirmLabel: 'Yes, Delete',
      };
    case 'move':
      return { title: 'Move Files?', description: `Move ${amount} to the selected folder.`, confirmLabel: 'Yes, Move' };
    default:
      return { title: `Move to ${binName}?`, description: `Move ${amount} to your system ${binName}.`, confirmLabel: 'Yes, Move' };
  }
}

export function failureMessage(failedCount: number): string {
  return `Failed to process ${failedCount} file(s). They might be in use by another program.`;
}
