import type { ScanProgress } from '../shared/scan-records';

// What a running scan has done so far, as the progress strip shows it.
export interface ScanFigures {
  filesFound: number;
  bytesToHash: number;
  bytesHashed: number;
  // null until the backend can estimate it.
  secondsLeft: number | null;
}

// The figures of one progress event. The backend estimates the time left:
// it knows how many files it still has to open besides the bytes it has to
// read, and on a whole drive opening files takes most of the time, which a
// rate of bytes alone cannot tell.
export function scanFiguresOf(payload: ScanProgress): ScanFigures {
  const secondsLeft = payload.seconds_left;
  return {
    filesFound: payload.files_found,
    bytesToHash: payload.bytes_to_hash,
    bytesHashed: payload.bytes_hashed,
    secondsLeft: typeof secondsLeft === 'number' && Number.isFinite(secondsLeft) ? Math.max(0, secondsLeft) : null,
  };
}
