// The backend's records as they arrive over the command channel. Field names
// are the backend's own (snake case); the front-end shows them as received.

export interface DuplicateFile {
  id: string; // the full path; stable from one scan to the next
  name: string;
  path: string; // the containing folder
  full_path: string;
  size: number;
  formatted_size: string;
  extension: string;
  // Seconds since the epoch, with fraction.
  modified?: number;
  // Opaque identity of the file; only the backend reads it.
  file_id?: string;
  // Seconds since the epoch, with fraction: the last change of the file's
  // status (an edit that sets the modification time back still moves it).
  status_changed?: number;
  // Why no action may touch the file; null or absent when it may go.
  protected?: ProtectionReason | null;
}

// The operating system owns the file ("system", or "package" when its
// package manager lists it), it lies in a version-control store, or in a
// folder the person protects.
export type ProtectionReason = 'system' | 'package' | 'repository' | 'chosen';

const PROTECTION_WORDS: Record<ProtectionReason, string> = {
  system: 'Part of the operating system',
  package: 'Installed with the operating system',
  repository: 'Inside a version-control repository',
  chosen: 'In a folder you protect',
};

// A protected file is shown, never marked, and counts as a kept copy.
export function isProtected(file: DuplicateFile): boolean {
  return file.protected !== null && file.protected !== undefined;
}

// The reason in words; null for a file that is not protected.
export function protectionWords(file: DuplicateFile): string | null {
  if (!isProtected(file)) return null;
  return PROTECTION_WORDS[file.protected as ProtectionReason] ?? 'Protected';
}

// How the scan found a group's files alike: equal by content, by their sizes
// and names, or by their names only. The page acts on this code;
// `comparison_method` and `match_percentage` say the same in words, for
// showing only.
export type GroupKindCode = 'content' | 'size_and_name' | 'name_only';

export interface DuplicateGroup {
  id: string; // unique within one scan only
  group_name: string;
  size_matches: string;
  match_percentage: string;
  comparison_method: string;
  total_size: number;
  formatted_total_size: string;
  files: DuplicateFile[];
  kind_code: GroupKindCode;
}

// A path and why it is shown apart from the groups.
export interface PathWithReason {
  path: string;
  reason: string;
}

// Why the scan left a path out; `reason` says it in words, with detail at times.
export type SkipReasonCode =
  'permission_denied' | 'invalid_name' | 'vanished' | 'read_error' | 'trash_folder' | 'symbolic_link';

// A path the scan left out, and why ("permission denied", "trash folder"...);
// no code in answers of older backends.
export interface SkippedItem extends PathWithReason {
  reason_code?: SkipReasonCode;
}

export interface ScanResult {
  groups?: DuplicateGroup[];
  skipped_files?: string[];
  skipped_items?: SkippedItem[];
  // Present when the request asked to leave out the groups sent in batches:
  // every group's id in the final order; `groups` then holds only those
  // that were not sent.
  group_order?: string[];
}

// The skipped entries of an answer with their reasons.
export function skippedItemsOf(result: ScanResult | null | undefined): SkippedItem[] {
  return result?.skipped_items ?? [];
}

export interface ScanProgress {
  progress: number;
  current_file: string;
  // Counters that only grow during a scan.
  files_found: number;
  // What a deep scan may have to read: the files that share their size.
  bytes_to_hash: number;
  // How much of bytes_to_hash is dealt with (read, or found not needed); it
  // ends equal to bytes_to_hash.
  bytes_hashed: number;
  // The same for the files a deep scan may have to open.
  files_to_open: number;
  files_opened: number;
  // The backend's estimate of the time its reading still takes; null until
  // it has enough to go by.
  seconds_left: number | null;
}

export interface ActionProgress {
  progress: number;
  current_file: string;
  action: string;
}

// The trash entry a file became, with what tells it from a later file of
// that name: its identity, size and modification time.
export interface TrashEntry {
  path: string;
  device: number;
  inode: number;
  size?: number;
  modified?: number;
}

// A file an action put away and where it went: its final path after a move,
// its trash entry after a move to the trash. restore_files takes a list of
// them back exactly as the action answered it.
export type PutAwayFile = [string, string] | [string, TrashEntry];

// Why an action left a file where it was: `failed` for a failure of the
// system or of the action as a whole, else the check that refused it.
export type RefusalCode =
  | 'failed'
  | 'changed_since_scan'
  | 'changed_during_move'
  | 'not_a_file'
  | 'already_there'
  | 'kept_copy_gone'
  | 'no_kept_copy'
  | 'content_differs'
  | 'content_unreadable'
  | 'no_copy_to_link'
  | 'link_target_gone'
  | 'link_target_protected'
  | 'link_content_differs'
  | 'link_content_unreadable'
  | 'other_file_system'
  | 'too_many_links'
  | 'no_clones'
  | 'no_hard_links'
  | 'protected_system'
  | 'protected_repository'
  | 'protected_chosen'
  | 'restore_taken'
  | 'restore_missing'
  | 'restore_replaced'
  | 'not_in_results'
  | 'not_put_away';

export interface ActionResult {
  successful: string[];
  failed: [string, string][];
  // Moves only, and only when any: a moved path and the name it took in
  // the destination because its own was taken.
  renamed?: [string, string][];
  // Links and clones only: the bytes the file systems report freed.
  freed?: number;
  // Moves only, and only when any: each moved path and its final path.
  moved?: [string, string][];
  // The trash only, and only when any: each file whose trash entry the
  // system tells (a file missing here cannot be restored from the window).
  trashed?: [string, TrashEntry][];
  // The code of each entry of `failed`, in its order.
  failed_codes?: RefusalCode[];
}

// A file an action left where it was, with the backend's reason and its code.
export interface ActionFailure extends PathWithReason {
  code: RefusalCode;
}

// The failed files of an answer; one without its code counts as `failed`.
export function failuresOf(result: ActionResult): ActionFailure[] {
  return (result.failed ?? []).map(([path, reason], index) => ({
    path,
    reason,
    code: result.failed_codes?.[index] ?? 'failed',
  }));
}

// What the file actions send for one file: the state the list showed, so the
// backend leaves a file that changed since the scan.
export interface FileReference {
  path: string;
  size?: number;
  modified?: number;
  fileId?: string;
  statusChanged?: number;
}

// For removals, the copies its group keeps: the backend removes the file only
// while one of them is still there as the scan saw it and, with
// compareContent, holds the same content.
export interface FileActionRequest extends FileReference {
  keptCopies?: FileReference[];
  compareContent?: boolean;
}
