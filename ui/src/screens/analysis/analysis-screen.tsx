import { memo, useSyncExternalStore } from 'react';
import { Virtuoso } from 'react-virtuoso';
import { FileIcon } from '../../shared/file-icon';
import { formatFileSize } from '../../shared/format-file-size';
import type { DuplicateFile, DuplicateGroup, PathWithReason, SkippedItem } from '../../shared/scan-records';
import { ProgressBar } from '../../shared/progress-bar';
import { protectedFoldersExample } from '../../shared/settings';
import type { MarkedFiles } from '../../shared/selection';
import './analysis-screen.css';

export interface AnalysisScreenProps {
  scanning: boolean;
  progress: number;
  duplicateGroups: DuplicateGroup[];
  // Marks that announce their changes redraw only the rows they concern.
  selectedFiles: MarkedFiles;
  // With the file's size, so the marked bytes follow without a search.
  onToggleFile: (id: string, size: number) => void;
  // Bytes of the marked files, worked out by the selection.
  reclaimableBytes: number;
  skippedItems?: SkippedItem[];
  // Files the last file action left in place, with the reasons.
  actionFailures?: readonly PathWithReason[];
  scanType: string;
}

export function AnalysisScreen({
  scanning,
  progress,
  duplicateGroups,
  selectedFiles,
  onToggleFile,
  reclaimableBytes,
  skippedItems = [],
  actionFailures = [],
  scanType,
}: AnalysisScreenProps) {
  const deep = scanType === 'deep';
  const hasGroups = duplicateGroups.length > 0;
  console.log('AnalysisScreen render:', {
    scanning,
    progress,
    groups: duplicateGroups.length,
    selected: selectedFiles.size,
  });

  return (
    <section className="screen analysis-screen" aria-label="Duplicate Analysis">
      <header className="screen-header analysis-header">
        <div>
          <h1 className="screen-title analysis-title">Duplicate Analysis</h1>
          <p className="screen-subtitle analysis-subtitle">
            {scanning
              ? 'Processing files and comparing data payload...'
              : 'Review and manage found duplicate clusters.'}
          </p>
        </div>
        {(!scanning || hasGroups) && (
          <p className="analysis-summary" data-testid="results-summary">
            <span className="analysis-summary-label">RESULTS:</span>{' '}
            {`${duplicateGroups.length} CLUSTERS / ${formatFileSize(reclaimableBytes)} RECLAIMABLE`}
          </p>
        )}
      </header>

      <ProgressStrip scanning={scanning} progress={progress} deep={deep} />

      {!scanning && actionFailures.length > 0 && (
        <Notice
          heading="Files Left in Place"
          text={`${actionFailures.length} marked file(s) were not processed and stay listed. The list says why for each.`}
          summary={`View Files Left (${actionFailures.length})`}
          entries={actionFailures}
          open
        />
      )}
      {!scanning && skippedItems.length > 0 && (
        <Notice
          heading="Files Skipped"
          text={skippedText(skippedItems)}
          summary={`View Skipped Files (${skippedItems.length})`}
          entries={skippedItems}
        />
      )}

      <div className="results-panel">
        <div className="results-columns" aria-hidden="true">
          <span className="col-check" />
          <span className="col-name">Filename</span>
          <span className="col-location">Location</span>
          <span className="col-size">Size</span>
          <span className="col-type">Type</span>
        </div>
        <div className="results-body">
          {hasGroups ? (
            <ResultsList groups={duplicateGroups} selectedFiles={selectedFiles} onToggleFile={onToggleFile} />
          ) : scanning ? (
            <div className="results-waiting" role="status">
              <div className="waiting-rings" aria-hidden="true">
                <span className="waiting-ring" />
                <span className="waiting-ring waiting-ring-spin" />
              </div>
              <p className="waiting-text">
                {deep ? 'Deep Analyzing Data Payload...' : 'Analyzing Name & Size Patterns...'}
              </p>
            </div>
          ) : (
            <p className="results-empty">No duplicates found.</p>
          )}
        </div>
      </div>
    </section>
  );
}

interface ResultsListProps {
  groups: DuplicateGroup[];
  selectedFiles: MarkedFiles;
  onToggleFile: (id: string, size: number) => void;
}

// Kept apart from the header so that a change of the counts above does not
// touch the list: a mark redraws only its own row.
const ResultsList = memo(function ResultsList({ groups, selectedFiles, onToggleFile }: ResultsListProps) {
  return (
    <Virtuoso
      className="results-list thin-scroll"
      data={groups}
      computeItemKey={(_index, group) => group.id}
      itemContent={(index, group) => (
        <GroupCard position={index + 1} group={group} selectedFiles={selectedFiles} onToggleFile={onToggleFile} />
      )}
    />
  );
});

function ProgressStrip({ scanning, progress, deep }: { scanning: boolean; progress: number; deep: boolean }) {
  return (
    <div className={`progress-strip${scanning ? ' progress-strip-open' : ''}`} aria-hidden={!scanning}>
      <div className="progress-strip-line">
        <span className="progress-strip-method">
          {deep ? 'Deep Scanning — Byte-by-Byte' : 'Quick Scanning — Name & Size'}
        </span>
        <span className="progress-strip-value">{`${progress.toFixed(1)}%`}</span>
      </div>
      <ProgressBar label="Scan progress" value={progress} className="progress-strip" />
    </div>
  );
}

// Trash folders and links are left out on purpose; everything else is
// skipped because it could not be read.
const LEFT_OUT_ON_PURPOSE = ['trash folder', 'symbolic link'];
const PERMISSION_DENIED = 'permission denied';

// The kind of a reason: the text before any detail after ": ".
const reasonKind = (reason: string) => reason.split(': ')[0]!;

function skippedText(items: readonly SkippedItem[], systemFolders = protectedFoldersExample()): string {
  const onPurpose = items.filter((item) => LEFT_OUT_ON_PURPOSE.includes(reasonKind(item.reason))).length;
  const counts = new Map<string, number>();
  for (const item of items) {
    const kind = reasonKind(item.reason);
    if (kind === '' || LEFT_OUT_ON_PURPOSE.includes(kind)) continue;
    counts.set(kind, (counts.get(kind) ?? 0) + 1);
  }
  const unread = items.length - onPurpose;
  const sentences: string[] = [];
  if (unread > 0) {
    const kinds = [...counts].map(([kind, count]) => `${count} ${kind}`).join(', ');
    sentences.push(`${unread} file(s) could not be scanned${kinds === '' ? '' : `: ${kinds}`}.`);
  }
  if (onPurpose > 0) {
    sentences.push(`${onPurpose} item(s) were left out on purpose: trash folders and links are never scanned.`);
  }
  if (counts.has(PERMISSION_DENIED)) {
    sentences.push(`Reading is often refused in protected system folders (like ${systemFolders}).`);
  }
  sentences.push('The list says why for each.');
  return sentences.join(' ');
}

interface NoticeProps {
  heading: string;
  text: string;
  summary: string;
  entries: readonly PathWithReason[];
  open?: boolean;
}

// A note above the results with a disclosure listing paths and why each is there.
function Notice({ heading, text, summary, entries, open = false }: NoticeProps) {
  return (
    <div className="skipped-notice" role="note" aria-label={heading}>
      <span className="skipped-badge" aria-hidden="true">
        !
      </span>
      <div className="skipped-content">
        <h2 className="skipped-heading">{heading}</h2>
        <p className="skipped-text">{text}</p>
        <details className="skipped-details" open={open}>
          <summary>{summary}</summary>
          <ul className="skipped-list thin-scroll">
            {entries.map((entry, index) => (
              <li key={index} className="skipped-entry">
                <span className="skipped-path">{entry.path}</span>
                {entry.reason !== '' && <span className="skipped-reason">{` — ${entry.reason}`}</span>}
              </li>
            ))}
          </ul>
        </details>
      </div>
    </div>
  );
}

interface GroupCardProps {
  position: number;
  group: DuplicateGroup;
  selectedFiles: MarkedFiles;
  onToggleFile: (id: string, size: number) => void;
}

const GroupCard = memo(function GroupCard({ position, group, selectedFiles, onToggleFile }: GroupCardProps) {
  return (
    <article className="group-card" aria-label={`Group ${position}: ${group.group_name}`}>
      <header className="group-card-header">
        <span className="group-position">{position}</span>
        <span className="group-name" title={group.group_name}>
          {group.group_name}
        </span>
        <span className="group-matches">{group.size_matches}</span>
        <span className="group-method">
          {group.comparison_method}: <span className="group-percentage">{group.match_percentage}</span>
        </span>
      </header>
      {group.files.map((file) => (
        <FileRow key={file.id} file={file} selectedFiles={selectedFiles} onToggleFile={onToggleFile} />
      ))}
    </article>
  );
});

const fixedMarks = () => () => {};

function FileRow({
  file,
  selectedFiles,
  onToggleFile,
}: {
  file: DuplicateFile;
  selectedFiles: MarkedFiles;
  onToggleFile: (id: string, size: number) => void;
}) {
  const marked = useSyncExternalStore(selectedFiles.subscribe ?? fixedMarks, () => selectedFiles.has(file.id));
  return (
    <div className={`file-row${marked ? ' file-row-marked' : ''}`}>
      <span className="col-check">
        <input
          type="checkbox"
          className="file-check"
          checked={marked}
          onChange={() => onToggleFile(file.id, file.size ?? 0)}
          aria-label={`Mark ${file.full_path}`}
        />
      </span>
      <span className="col-name">
        <FileIcon path={file.full_path} isFolder={false} fallbackName={file.name} className="file-row-icon" />
        <span className="file-name" title={file.name}>
          {file.name}
        </span>
      </span>
      <span className="col-location file-location" title={file.path}>
        {file.path}
      </span>
      <span className="col-size file-size">{formatFileSize(file.size)}</span>
      <span className="col-type file-type">{file.extension ? file.extension : 'Unknown'}</span>
    </div>
  );
}
