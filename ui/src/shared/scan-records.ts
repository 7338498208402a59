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
  // Seconds since the epoch, with fraction; absent in answers of older backends.
  modified?: number;
  // Opaque identity of the file; only the backend reads it.
  file_id?: string;
}

// The backend's `comparison_method` texts.
export const CONTENT_MATCH = 'Byte-by-Byte (SHA-256)';
export const NAME_ONLY_MATCH = 'Name-Only Match';

export interface DuplicateGroup {
  id: string; // unique within one scan only
  group_name: string;
  size_matches: string;
  match_percentage: string;
  comparison_method: string;
  total_size: number;
  formatted_total_size: string;
  files: DuplicateFile[];
}

// A path and why it is shown apart from the groups.
export interface PathWithReason {
  path: string;
  reason: string;
}

// A path the scan left out, and why ("permission denied", "trash folder"...).
export type SkippedItem = PathWithReason;

export interface ScanResult {
  groups?: DuplicateGroup[];
  skipped_files?: string[];
  skipped_items?: SkippedItem[];
  // Present when the request asked to leave out the groups sent in batches:
  // every group's id in the final order; `groups` then holds only those
  // that were not sent.
  group_order?: string[];
}

// The skipped entries of an answer with their reasons; an older answer
// without `skipped_items` gives its paths with an empty reason.
export function skippedItemsOf(result: ScanResult | null | undefined): SkippedItem[] {
  if (Array.isArray(result?.skipped_items)) return result.skipped_items;
  return (result?.skipped_files ?? []).map((path) => ({ path, reason: '' }));
}

export interface ScanProgress {
  progress: number;
  current_file: string;
  // Counters that only grow during a scan (absent from older backends).
  files_found?: number;
  // What a deep scan may have to read: the files that share their size.
  bytes_to_hash?: number;
  // How much of bytes_to_hash is dealt with (read, or found not needed); it
  // ends equal to bytes_to_hash.
  bytes_hashed?: number;
  // The same for the files a deep scan may have to open.
  files_to_open?: number;
  files_opened?: number;
  // The backend's estimate of the time its reading still takes; null until
  // it has enough to go by.
  seconds_left?: number | null;
}

export interface ActionProgress {
  progress: number;
  current_file: string;
  action: string;
}

export interface ActionResult {
  successful: string[];
  failed: [string, string][];
  // Moves only, and only when any: a moved path and the name it took in
  // the destination because its own was taken.
  renamed?: [string, string][];
}

// What the file actions send for one file: the state the list showed, so the
// backend leaves a file that changed since the scan; for removals of
// unverified copies, the copies kept in its group to compare contents with.
export interface FileReference {
  path: string;
  size?: number;
  modified?: number;
  fileId?: string;
}

export interface FileActionRequest extends FileReference {
  keptCopies?: FileReference[];
}
