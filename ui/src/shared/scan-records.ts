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
}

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

export interface ScanResult {
  groups?: DuplicateGroup[];
  skipped_files?: string[];
}

export interface ScanProgress {
  progress: number;
  current_file: string;
}

export interface ActionProgress {
  progress: number;
  current_file: string;
  action: string;
}

export interface ActionResult {
  successful: string[];
  failed: [string, string][];
}
