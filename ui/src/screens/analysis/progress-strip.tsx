import { formatCount } from '../../shared/format-count';
import { formatFileSize } from '../../shared/format-file-size';
import { ProgressBar } from '../../shared/progress-bar';
import { usePulseStyle } from '../../shared/stepped-motion';
import './progress-strip.css';

// What a running scan has done so far; the scan controller's figures.
export interface ProgressFigures {
  filesFound: number;
  bytesToHash: number;
  bytesHashed: number;
  secondsLeft: number | null;
}

// A rough, calm estimate: whole minutes from two minutes on, steps of five
// seconds below.
export function timeLeftText(seconds: number): string {
  if (seconds < 10) return 'A few seconds left';
  if (seconds < 120) return `About ${Math.ceil(seconds / 5) * 5} s left`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 90) return `About ${minutes} min left`;
  return `About ${Math.floor(minutes / 60)} h ${minutes % 60} min left`;
}

export function figuresText(figures: ProgressFigures): string[] {
  const parts = [`${formatCount(figures.filesFound)} ${figures.filesFound === 1 ? 'file' : 'files'} found`];
  if (figures.bytesToHash > 0) {
    parts.push(`${formatFileSize(figures.bytesHashed)} of ${formatFileSize(figures.bytesToHash)} hashed`);
  }
  if (figures.secondsLeft !== null) parts.push(timeLeftText(figures.secondsLeft));
  return parts;
}

export interface ProgressStripProps {
  scanning: boolean;
  progress: number;
  deep: boolean;
  figures?: ProgressFigures | null;
}

export function ProgressStrip({ scanning, progress, deep, figures = null }: ProgressStripProps) {
  const pulse = usePulseStyle(scanning);
  return (
    <div className={`progress-strip${scanning ? ' progress-strip-open' : ''}`} aria-hidden={!scanning}>
      <div className="progress-strip-line">
        <span className="progress-strip-method" style={pulse}>
          {deep ? 'Deep Scanning — Byte-by-Byte' : 'Quick Scanning — Name & Size'}
        </span>
        <span className="progress-strip-value">{`${progress.toFixed(1)}%`}</span>
      </div>
      <ProgressBar label="Scan progress" value={progress} className="progress-strip" />
      {figures && (
        <p className="progress-strip-figures" data-testid="scan-figures">
          {figuresText(figures).join(' · ')}
        </p>
      )}
    </div>
  );
}

// Over the list of a scan that the user stopped before its end; looks like
// the other notices above the list.
export function ScanStoppedNotice() {
  return (
    <div className="skipped-notice scan-stopped-notice" role="note" aria-label="Scan stopped">
      <span className="skipped-badge" aria-hidden="true">
        !
      </span>
      <p className="scan-stopped-text">Scan stopped: results are incomplete</p>
    </div>
  );
}
