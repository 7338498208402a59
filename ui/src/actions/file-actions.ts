import {
  CONTENT_MATCH,
  type DuplicateFile,
  type DuplicateGroup,
  type FileActionRequest,
  type FileReference,
  type PathWithReason,
} from '../shared/scan-records';
import type { CommandName } from '../shared/backend';
import { isMarked } from '../shared/selection';

export type ActionMode = 'trash' | 'permanent' | 'move';

export const ACTION_COMMANDS = {
  trash: 'delete_files',
  permanent: 'permanently_delete_files',
  move: 'move_files_to_folder',
} as const satisfies Record<ActionMode, CommandName>;

// What the list showed of a file, for the backend to check it against.
export function fileReference(file: DuplicateFile): FileReference {
  const reference: FileReference = { path: file.full_path };
  if (typeof file.size === 'number') reference.size = file.size;
  if (typeof file.modified === 'number') reference.modified = file.modified;
  if (typeof file.file_id === 'string') reference.fileId = file.file_id;
  return reference;
}

// The marked files, group by group in list order, as the action command takes
// them, with the way back from each path to its file id. A removal of files
// whose content was never compared (every group but a content match) names the
// unmarked files of the group as the copies kept, and the backend removes a
// file only if its content equals one of them. A group with every file marked
// keeps no copy to compare with; the person confirmed losing it whole.
export function buildActionRequest(
  groups: readonly DuplicateGroup[],
  selection: ReadonlySet<string>,
  mode: ActionMode,
): { files: FileActionRequest[]; idByPath: Map<string, string> } {
  const files: FileActionRequest[] = [];
  const idByPath = new Map<string, string>();
  for (const group of groups) {
    const marked = group.files.filter((file) => isMarked(selection, file));
    if (marked.length === 0) continue;
    const kept = group.files.filter((file) => !isMarked(selection, file));
    const compare = mode !== 'move' && group.comparison_method !== CONTENT_MATCH && kept.length > 0;
    const keptCopies = compare ? kept.map(fileReference) : null;
    for (const file of marked) {
      files.push(keptCopies ? { ...fileReference(file), keptCopies } : fileReference(file));
      idByPath.set(file.full_path, file.id);
    }
  }
  return { files, idByPath };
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

export function confirmationText(
  mode: ActionMode,
  fileCount: number,
  totalSize: string,
  binName: string,
): ConfirmationText {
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
      return {
        title: `Move to ${binName}?`,
        description: `Move ${amount} to your system ${binName}.`,
        confirmLabel: 'Yes, Move',
      };
  }
}

// Whether the removal must be acknowledged: trash and permanent delete take
// files off their place for good (or until restored); a move keeps every
// copy, in the destination folder.
export function warnsOfLostGroups(mode: ActionMode): boolean {
  return mode !== 'move';
}

export function lostGroupsWarning(groupCount: number): string {
  return `${groupCount} ${groupCount === 1 ? 'group' : 'groups'} would lose every copy`;
}

// A file the action left where it was, with the backend's reason.
export type ActionFailure = PathWithReason;

// Reasons for which the backend leaves a file alone on purpose.
const SAFETY_REFUSALS = [
  'changed since the scan',
  'its content differs from the copy you keep',
  'already in the destination folder',
];

function isSafetyRefusal(reason: string): boolean {
  return SAFETY_REFUSALS.some((text) => reason.includes(text));
}

export function failureMessage(failures: readonly ActionFailure[]): string {
  if (failures.some((failure) => isSafetyRefusal(failure.reason))) {
    return `Failed to process ${failures.length} file(s): see Details above for why.`;
  }
  return `Failed to process ${failures.length} file(s). They might be in use by another program.`;
}
