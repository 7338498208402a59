import type { ScanProgress } from '../shared/scan-records';

// What a running scan has done so far, as the progress strip shows it.
export interface ScanFigures {
  filesFound: number;
  bytesToHash: number;
  bytesHashed: number;
  // null until an estimate can be made.
  secondsLeft: number | null;
}

// Where the hashing phase began: the time (ms) and the bytes hashed by then.
export interface HashingStart {
  at: number;
  hashed: number;
}

// An estimate needs this much hashing behind it; a shorter stretch says
// little about the rate (file heads, caches).
export const ESTIMATE_AFTER_MS = 2000;

// Seconds left to hash at the rate since the hashing phase began; null
// during collection, in the first two seconds of hashing, and while no byte
// has been hashed since it began.
export function estimateSecondsLeft(
  start: HashingStart | null,
  now: number,
  bytesHashed: number,
  bytesToHash: number,
): number | null {
  if (start === null || bytesToHash <= 0) return null;
  const elapsed = now - start.at;
  if (elapsed < ESTIMATE_AFTER_MS) return null;
  const rate = (bytesHashed - start.hashed) / elapsed;
  if (!(rate > 0)) return null;
  return Math.max(0, bytesToHash - bytesHashed) / rate / 1000;
}

// Follows one run's progress events; the hashing phase begins with the first
// event that has bytes to hash (collection has none).
export function trackScanFigures(): (payload: ScanProgress, now: number) => ScanFigures | null {
  let start: HashingStart | null = null;
  return (payload, now) => {
    if (typeof payload.files_found !== 'number') return null;
    const bytesToHash = payload.bytes_to_hash ?? 0;
    const bytesHashed = payload.bytes_hashed ?? 0;
    if (start === null && bytesToHash > 0) start = { at: now, hashed: bytesHashed };
    return {
      filesFound: payload.files_found,
      bytesToHash,
      bytesHashed,
      secondsLeft: estimateSecondsLeft(start, now, bytesHashed, bytesToHash),
    };
  };
}
