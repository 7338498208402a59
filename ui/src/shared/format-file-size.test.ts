import { formatFileSize } from './format-file-size';

describe('formatFileSize', () => {
  it.each([
    [0, undefined, '0 Bytes'],
    [Number.NaN, undefined, '0 Bytes'],
    [undefined, undefined, '0 Bytes'],
    [1, undefined, '1 Bytes'],
    [1000, undefined, '1000 Bytes'],
    [1023, undefined, '1023 Bytes'],
    [1024, undefined, '1 KB'],
    [1536, undefined, '1.5 KB'],
    [1048576, undefined, '1 MB'],
    [1234567, undefined, '1.18 MB'],
    [1234567, 0, '1 MB'],
    [1234567, -3, '1 MB'],
    [1234567, 4, '1.1774 MB'],
    [5 * 1024 ** 4, undefined, '5 TB'],
    [1024 ** 8, undefined, '1 YB'],
    // Beyond the table and below one byte the unit stays in range.
    [2 * 1024 ** 9, undefined, '2048 YB'],
    [0.5, undefined, '0.5 Bytes'],
  ])('formats %s with %s decimals as %s', (bytes, decimals, expected) => {
    expect(formatFileSize(bytes, decimals)).toBe(expected);
  });
});
