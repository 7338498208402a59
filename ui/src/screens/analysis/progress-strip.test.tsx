import { describe, expect, it } from 'vitest';
import { figuresText, timeLeftText } from './progress-strip';

describe('progress figures', () => {
  it.each([
    [3, 'A few seconds left'],
    [42, 'About 45 s left'],
    [119, 'About 120 s left'],
    [150, 'About 3 min left'],
    [5_400, 'About 1 h 30 min left'],
  ])('%s s reads "%s"', (seconds, text) => {
    expect(timeLeftText(seconds)).toBe(text);
  });

  it.each([
    [{ filesFound: 1, bytesToHash: 0, bytesHashed: 0, secondsLeft: null }, ['1 file found']],
    [
      { filesFound: 12_345, bytesToHash: 3 * 1024 ** 3, bytesHashed: 1536 * 1024 ** 2, secondsLeft: 42 },
      ['12,345 files found', '1.5 GB of 3 GB hashed', 'About 45 s left'],
    ],
  ])('reads %o', (figures, parts) => {
    expect(figuresText(figures)).toEqual(parts);
  });
});
