import { describe, expect, it } from 'vitest';
import type { ScanProgress } from '../shared/scan-records';
import { scanProgress } from '../test/duplicate-groups';
import { scanFiguresOf } from './scan-figures';

describe('scanFiguresOf', () => {
  const event = (extra: Partial<ScanProgress>): ScanProgress =>
    scanProgress(50, { files_found: 500, bytes_to_hash: 1000, bytes_hashed: 400, ...extra });
  it.each<{ case: string; payload: ScanProgress; figures: ReturnType<typeof scanFiguresOf> }>([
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
      payload: scanProgress(5, { files_found: 12 }),
      figures: { filesFound: 12, bytesToHash: 0, bytesHashed: 0, secondsLeft: null },
    },
  ])('$case', ({ payload, figures }) => {
    expect(scanFiguresOf(payload)).toEqual(figures);
  });
});
