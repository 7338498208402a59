import { formatFileSize } from '../shared/format-file-size';
import './selection-counter.css';

export function SelectionCounter({ count, bytes }: { count: number; bytes: number }) {
  return (
    <div className="selection-counter" aria-live="polite">
      <span className="selection-count">{`${count} Items Marked`}</span>
      <span className="selection-reclaim">{`Reclaim ${formatFileSize(bytes)} Storage`}</span>
    </div>
  );
}
