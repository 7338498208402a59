import { describe, expect, it } from 'vitest';
import { estimateSecondsLeft, trackScanFigures } from './scan-figures';

describe('estimateSecondsLeft', () => {
  const start = { at: 10_000, hashed: 1_000 };
  it.each<{
    case: string;
    start: typeof start | null;
    now: number;
    hashed: number;
    toHash: number;
    left: number | null;
  }>([
    { case: 'collection: no hashing phase yet', start: null, now: 20_000, hashed: 0, toHash: 0, left: null },
    { case: 'hashing for less than two seconds', start, now: 11_999, hashed: 900_000, toHash: 2_000_000, left: null },
    // 1,000,000 bytes in 2 s: 500,000 per second; 1,000,000 left.
    { case: 'two seconds in', start, now: 12_000, hashed: 1_001_000, toHash: 2_001_000, left: 2 },
    { case: 'a steady rate', start, now: 20_000, hashed: 1_001_000, toHash: 10_001_000, left: 90 },
    { case: 'nothing hashed since the phase began', start, now: 15_000, hashed: 1_000, toHash: 5_000, left: null },
    { case: 'all hashed', start, now: 15_000, hashed: 5_000, toHash: 5_000, left: 0 },
    { case: 'nothing to hash at all', start, now: 15_000, hashed: 0, toHash: 0, left: null },
  ])('$case', ({ start: begun, now, hashed, toHash, left }) => {
    expect(estimateSecondsLeft(begun, now, hashed, toHash)).toBe(left);
  });
});

describe('trackScanFigures', () => {
  it('starts the clock with the first event that has bytes to hash', () => {
    const figuresOf = trackScanFigures();
    const event = (files: number, toHash: number, hashed: number) => ({
      progress: 0,
      current_file: '',
      files_found: files,
      bytes_to_hash: toHash,
      bytes_hashed: hashed,
    });
    expect(figuresOf({ progress: 1, current_file: '' }, 0)).toBeNull(); // an older backend
    expect(figuresOf(event(10, 0, 0), 0)?.secondsLeft).toBeNull();
    // Collecting for a minute does not count as hashing time.
    expect(figuresOf(event(500, 1000, 0), 60_000)?.secondsLeft).toBeNull();
    expect(figuresOf(event(500, 1000, 200), 61_000)?.secondsLeft).toBeNull();
    expect(figuresOf(event(500, 1000, 400), 62_000)).toEqual({
      filesFound: 500,
      bytesToHash: 1000,
      bytesHashed: 400,
      secondsLeft: 3,
    });
  });
});
