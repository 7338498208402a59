import { describe, expect, it } from 'vitest';
import type { ScanProgress } from '../shared/scan-records';
import { scanFiguresOf } from './scan-figures';

describe('scanFiguresOf', () => {
  const event = (extra: Partial<ScanProgress>): ScanProgress => ({
    progress: 50,
    current_file: '',
    files_found: 500,
    bytes_to_hash: 1000,
    bytes_hashed: 400,
    ...extra,
  });
  it.each<{ case: string; payload: ScanProgress; figures: ReturnType<typeof scanFiguresOf> }>([
    { case: 'an older backend without counters', payload: { progress: 1, current_file: '' }, figures: null },
    {
      case: 'no estimate yet',
      payload: event({ seconds_left: null }),
      figures: { filesFound: 500, bytesToHash: 1000, bytesHashed: 400, secondsLeft: null },
    },
    {
      case: "the backend's estimate",
      payload: event({ seconds_left: 42.5 }),
      figures: { filesFound: 500, bytesToHash: 1000, bytesHashed: 400, secondsLeft: 42.5 },
    },
    {
      case: 'collection, before any size is known',
      payload: { progress: 5, current_file: '', files_found: 12 },
      figures: { filesFound: 12, bytesToHash: 0, bytesHashed: 0, secondsLeft: null },
    },
  ])('$case', ({ payload, figures }) => {
    expect(scanFiguresOf(payload)).toEqual(figures);
  });
});
