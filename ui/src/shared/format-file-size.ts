const UNITS = ['Bytes', 'KB', 'MB', 'GB', 'TB', 'PB', 'EB', 'ZB', 'YB'] as const;

// Human-readable size in steps of 1024 with trailing zeros dropped
// (1536 -> "1.5 KB"). The unit index is kept inside the table so that
// fractions below one byte and counts past the last unit still read sensibly.
export function formatFileSize(bytes: number | null | undefined, decimals = 2): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes === 0) return '0 Bytes';
  const places = Math.max(0, decimals);
  const magnitude = Math.floor(Math.log(Math.abs(bytes)) / Math.log(1024));
  const index = Math.min(Math.max(magnitude, 0), UNITS.length - 1);
  const value = parseFloat((bytes / 1024 ** index).toFixed(places));
  return `${value} ${UNITS[index]}`;
}
