const COUNT_FORMAT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

// A whole count with thousands separators (15736 -> "15,736"), the same in
// every locale: the interface's texts are English.
export function formatCount(count: number): string {
  return COUNT_FORMAT.format(count);
}
