import {
  type ActionFailure,
  type DuplicateFile,
  type DuplicateGroup,
  type FileActionRequest,
  type FileReference,
  type RefusalCode,
} from '../shared/scan-records';
import type { CommandName } from '../shared/backend';
import { isMarked } from '../shared/selection';

export type ActionMode = 'trash' | 'permanent' | 'move' | 'hardlink' | 'clone';

export const ACTION_COMMANDS = {
  trash: 'delete_files',
  permanent: 'permanently_delete_files',
  move: 'move_files_to_folder',
  hardlink: 'link_files',
  clone: 'link_files',
} as const satisfies Record<ActionMode, CommandName>;

// Replacing by hard links or clones: every path stays.
export function isLink(mode: ActionMode): mode is 'hardlink' | 'clone' {
  return mode === 'hardlink' || mode === 'clone';
}

// What the list showed of a file, for the backend to check it against.
export function fileReference(file: DuplicateFile): FileReference {
  const reference: FileReference = { path: file.full_path };
  if (typeof file.size === 'number') reference.size = file.size;
  if (typeof file.modified === 'number') reference.modified = file.modified;
  if (typeof file.file_id === 'string') reference.fileId = file.file_id;
  if (typeof file.status_changed === 'number') reference.statusChanged = file.status_changed;
  return reference;
}

export interface ActionRequest {
  files: FileActionRequest[];
  // Removals only: the person accepted that some group keeps no copy.
  loseEveryCopy?: true;
}

// The marked files, group by group in list order, as the action command takes
// them, with the way back from each path to its file id. A removal names the
// unmarked files of each group as the copies kept, so the backend removes a
// file only while a kept copy is still there as the scan saw it; where the
// scan never compared contents (every group but a content match) that copy
// must also hold the same content. A group with every file marked keeps no
// copy: its files go only with the person's consent (`lossAccepted`), which
// the request then carries.
export function buildActionRequest(
  groups: readonly DuplicateGroup[],
  selection: ReadonlySet<string>,
  mode: ActionMode,
  lossAccepted = false,
): { request: ActionRequest; idByPath: Map<string, string> } {
  const files: FileActionRequest[] = [];
  const idByPath = new Map<string, string>();
  const removal = mode === 'trash' || mode === 'permanent';
  // A removal, or a replacement by a link or clone, names the copies kept.
  const namesKept = mode !== 'move';
  let losesWholeGroup = false;
  for (const group of groups) {
    const marked = group.files.filter((file) => isMarked(selection, file));
    if (marked.length === 0) continue;
    const kept = group.files.filter((file) => !isMarked(selection, file));
    if (kept.length === 0) losesWholeGroup = true;
    const keptCopies = namesKept && kept.length > 0 ? kept.map(fileReference) : null;
    const compareContent = group.kind_code !== 'content';
    for (const file of marked) {
      files.push(keptCopies ? { ...fileReference(file), keptCopies, compareContent } : fileReference(file));
      idByPath.set(file.full_path, file.id);
    }
  }
  const request: ActionRequest =
    removal && lossAccepted && losesWholeGroup ? { files, loseEveryCopy: true } : { files };
  return { request, idByPath };
}

// The list after an action: processed files leave their groups, and a group
// left with fewer than two files is no longer a set of duplicates. A group
// that lost files says how many it holds now ("4 ITEMS" becomes "2 ITEMS");
// the others stay as they were.
export function removeProcessedFiles(
  groups: readonly DuplicateGroup[],
  processed: ReadonlySet<string>,
): DuplicateGroup[] {
  const after: DuplicateGroup[] = [];
  for (const group of groups) {
    const files = group.files.filter((file) => !processed.has(file.id));
    if (files.length < 2) continue;
    if (files.length === group.files.length) after.push(group);
    else after.push({ ...group, files, size_matches: group.size_matches.replace(/^\d+/, String(files.length)) });
  }
  return after;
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
    case 'hardlink':
      return {
        title: 'Replace with Hard Links?',
        description:
          `Replace ${amount} with hard links to the copies you keep. A hard link makes the paths one file, ` +
          "so a later edit through either path changes both, and the file keeps the kept copy's permissions and times.",
        confirmLabel: 'Yes, Replace',
      };
    case 'clone':
      return {
        title: 'Replace with Clones?',
        description:
          `Replace ${amount} with clones of the copies you keep. A clone keeps two independent files ` +
          'that share storage until one is changed.',
        confirmLabel: 'Yes, Replace',
      };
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
// copy, in the destination folder, and a link or clone every path.
export function warnsOfLostGroups(mode: ActionMode): boolean {
  return mode === 'trash' || mode === 'permanent';
}

export function lostGroupsWarning(groupCount: number): string {
  return `${groupCount} ${groupCount === 1 ? 'group' : 'groups'} would lose every copy`;
}

export type { ActionFailure } from '../shared/scan-records';

// The checks for which the backend leaves a file alone on purpose, as
// opposed to failures of the system (a file in use, say).
const SAFETY_REFUSALS: ReadonlySet<RefusalCode> = new Set<RefusalCode>([
  'changed_since_scan',
  'changed_during_move',
  'kept_copy_gone',
  'no_kept_copy',
  'not_a_file',
  'content_differs',
  'link_content_differs',
  'already_there',
  'no_copy_to_link',
  'link_target_gone',
  'link_target_protected',
  'link_content_unreadable',
  'other_file_system',
  'no_clones',
  'no_hard_links',
  'too_many_links',
]);

export function failureMessage(failures: readonly ActionFailure[]): string {
  if (failures.some((failure) => SAFETY_REFUSALS.has(failure.code))) {
    return `Failed to process ${failures.length} file(s): see Details above for why.`;
  }
  return `Failed to process ${failures.length} file(s). They might be in use by another program.`;
}
