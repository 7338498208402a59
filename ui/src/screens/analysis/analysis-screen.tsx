import {
  memo,
  useCallback,
  useEffect,
  useId,
  useMemo,
  useState,
  useRef,
  useSyncExternalStore,
  type FocusEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';
import { Virtuoso } from 'react-virtuoso';
import { FileIcon } from '../../shared/file-icon';
import { formatCount } from '../../shared/format-count';
import { formatFileSize } from '../../shared/format-file-size';
import {
  protectionWords,
  type DuplicateFile,
  type DuplicateGroup,
  type PathWithReason,
  type SkippedItem,
  type SkipReasonCode,
} from '../../shared/scan-records';
import { protectedFoldersExample } from '../../shared/settings';
import { usePulseStyle, useSpinStyle } from '../../shared/stepped-motion';
import type { MarkedFiles } from '../../shared/selection';
import { ImagePreview, RowTools, useFileReview, type FileReview, type PreviewAnchor } from './file-review';
import { orderFiles, orderGroups, type FileOrder, type GroupOrder } from './result-order';
import { useGroupFilter } from './group-filter';
import { useCutPath } from './path-cut';
import { hasPreview } from './thumbnail-cache';
import { ProgressStrip, ScanStoppedNotice, type ProgressFigures } from './progress-strip';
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
  // What the last file action did (drawn by the caller).
  actionOutcome?: ReactNode;
  scanType: string;
  // Shows why opening a file or showing it in its folder failed.
  onCommandError?: (message: string) => void;
  // Further controls at the end of the list's toolbar, such as Smart Select.
  tools?: ReactNode;
  // Files found and bytes hashed so far, while the scan runs.
  scanFigures?: ProgressFigures | null;
  // The user stopped the scan before its end.
  scanStopped?: boolean;
}

// Shown while a scan runs and has found no group yet. A component of its own,
// so that each step of its motion redraws only itself.
function WaitingIndicator({ deep }: { deep: boolean }) {
  const spin = useSpinStyle(true);
  const pulse = usePulseStyle(true);
  return (
    <div className="results-waiting" role="status">
      <div className="waiting-rings" aria-hidden="true">
        <span className="waiting-ring" />
        <span className="waiting-ring waiting-ring-spin" style={spin} />
      </div>
      <p className="waiting-text" style={pulse}>
        {deep ? 'Deep Analyzing Data Payload...' : 'Analyzing Name & Size Patterns...'}
      </p>
    </div>
  );
}

export function AnalysisScreen({
  scanning,
  progress,
  duplicateGroups,
  selectedFiles,
  onToggleFile,
  reclaimableBytes,
  skippedItems = [],
  actionOutcome = null,
  scanType,
  onCommandError = ignoreError,
  tools,
  scanFigures = null,
  scanStopped = false,
}: AnalysisScreenProps) {
  const deep = scanType === 'deep';
  const hasGroups = duplicateGroups.length > 0;
  const [groupOrder, setGroupOrder] = useState<GroupOrder>('reclaimable');
  const [fileOrder, setFileOrder] = useState<FileOrder>('listed');
  const orderedGroups = useMemo(() => orderGroups(duplicateGroups, groupOrder), [duplicateGroups, groupOrder]);
  const filter = useGroupFilter(orderedGroups, selectedFiles);
  // A group keeps its place in the whole list while the filter hides others.
  const positions = useMemo(
    () => (filter.active ? new Map(orderedGroups.map((group, index) => [group.id, index + 1])) : null),
    [filter.active, orderedGroups],
  );
  const review = useFileReview(onCommandError);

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
          <div className="analysis-summary-block">
            <p className="analysis-summary" data-testid="results-summary">
              <span className="analysis-summary-label">RESULTS:</span>{' '}
              {`${duplicateGroups.length} CLUSTERS / ${formatFileSize(reclaimableBytes)} RECLAIMABLE`}
            </p>
            {filter.hiddenMarks > 0 && (
              <p className="analysis-hidden-marks" role="status">
                {`${formatCount(filter.hiddenMarks)} marked ${filter.hiddenMarks === 1 ? 'file is' : 'files are'} hidden by the filter`}
              </p>
            )}
          </div>
        )}
      </header>

      <ProgressStrip scanning={scanning} progress={progress} deep={deep} figures={scanFigures} />

      {!scanning && scanStopped && <ScanStoppedNotice />}
      {!scanning && actionOutcome}
      {!scanning && skippedItems.length > 0 && (
        <Notice
          heading="Files Skipped"
          text={skippedText(skippedItems)}
          summary={`View Skipped Files (${skippedItems.length})`}
          entries={skippedItems}
        />
      )}

      <div className="results-panel">
        {hasGroups && (
          <div className="results-toolbar">
            <FilterBox
              text={filter.text}
              onChange={filter.setText}
              matching={filter.active ? filter.shown.length : null}
              total={duplicateGroups.length}
            />
            <OrderChoice legend="Sort groups" options={GROUP_ORDERS} value={groupOrder} onChange={setGroupOrder} />
            <OrderChoice legend="Files" options={FILE_ORDERS} value={fileOrder} onChange={setFileOrder} />
            {!scanning && <div className="results-tools">{tools}</div>}
          </div>
        )}
        <div className="results-columns" aria-hidden="true">
          <span className="col-check" />
          <span className="col-name">Filename</span>
          <span className="col-location">Location</span>
          <span className="col-size">Size</span>
          <span className="col-type">Type</span>
        </div>
        <div className="results-body">
          {hasGroups && filter.shown.length === 0 ? (
            <p className="results-empty">No group matches the filter.</p>
          ) : hasGroups ? (
            <ResultsList
              groups={filter.shown}
              positions={positions}
              fileOrder={fileOrder}
              selectedFiles={selectedFiles}
              onToggleFile={onToggleFile}
              review={review}
            />
          ) : scanning ? (
            <WaitingIndicator deep={deep} />
          ) : (
            <p className="results-empty">No duplicates found.</p>
          )}
        </div>
      </div>
    </section>
  );
}

const ignoreError = () => {};

const GROUP_ORDERS: [GroupOrder, string][] = [
  ['reclaimable', 'Reclaimable Size'],
  ['name', 'Name'],
  ['copies', 'Copies'],
];

const FILE_ORDERS: [FileOrder, string][] = [
  ['listed', 'As Listed'],
  ['path', 'Path'],
  ['size', 'Size'],
  ['type', 'Type'],
];

// A row of choices of which one holds: radio buttons drawn as a segmented
// control, so arrow keys move between them and Tab passes the group once.
function OrderChoice<T extends string>({
  legend,
  options,
  value,
  onChange,
}: {
  legend: string;
  options: [T, string][];
  value: T;
  onChange: (value: T) => void;
}) {
  const name = useId();
  return (
    <fieldset className="order-choice">
      <legend className="order-legend">{legend}</legend>
      {options.map(([option, label]) => (
        <label key={option} className={`order-option${option === value ? ' order-option-on' : ''}`}>
          <input
            type="radio"
            className="order-input"
            name={name}
            value={option}
            checked={option === value}
            onChange={() => onChange(option)}
          />
          {label}
        </label>
      ))}
    </fieldset>
  );
}

// The filter over the list, with the number of groups it lets through.
function FilterBox({
  text,
  onChange,
  matching,
  total,
}: {
  text: string;
  onChange: (text: string) => void;
  // null while nothing is typed.
  matching: number | null;
  total: number;
}) {
  const countId = useId();
  return (
    <div className="results-filter">
      <input
        type="search"
        className="results-filter-input"
        placeholder="Filter names and paths"
        aria-label="Filter groups by name or path"
        aria-describedby={countId}
        value={text}
        onChange={(event) => onChange(event.target.value)}
        spellCheck={false}
      />
      <span className="results-filter-count" id={countId} aria-live="polite">
        {matching === null ? '' : `${formatCount(matching)} of ${formatCount(total)}`}
      </span>
    </div>
  );
}

interface ResultsListProps {
  groups: readonly DuplicateGroup[];
  // Each group's place in the whole list, when only some are shown.
  positions: ReadonlyMap<string, number> | null;
  fileOrder: FileOrder;
  selectedFiles: MarkedFiles;
  onToggleFile: (id: string, size: number) => void;
  review: FileReview;
}

// Kept apart from the header so that a change of the counts above does not
// touch the list: a mark redraws only its own row.
const ResultsList = memo(function ResultsList({
  groups,
  positions,
  fileOrder,
  selectedFiles,
  onToggleFile,
  review,
}: ResultsListProps) {
  return (
    <Virtuoso
      className="results-list thin-scroll"
      data={groups}
      computeItemKey={(_index, group) => group.id}
      itemContent={(index, group) => (
        <GroupCard
          position={positions?.get(group.id) ?? index + 1}
          group={group}
          fileOrder={fileOrder}
          selectedFiles={selectedFiles}
          onToggleFile={onToggleFile}
          review={review}
        />
      )}
    />
  );
});

// Trash folders and links are left out on purpose; everything else is
// skipped because it could not be read.
const LEFT_OUT_ON_PURPOSE: ReadonlySet<SkipReasonCode> = new Set<SkipReasonCode>(['trash_folder', 'symbolic_link']);

// How the notice counts each code of the skipped files it could not read,
// for one and for more.
const COUNTED_KINDS: Record<Exclude<SkipReasonCode, 'trash_folder' | 'symbolic_link'>, [string, string]> = {
  read_error: ['read error', 'read errors'],
  permission_denied: ['with permission denied', 'with permission denied'],
  invalid_name: ['with a name that is not valid UTF-8', 'with names that are not valid UTF-8'],
  vanished: ['vanished during the scan', 'vanished during the scan'],
};

function counted(count: number, [one, more]: [string, string]): string {
  return `${count} ${count === 1 ? one : more}`;
}

function skippedText(items: readonly SkippedItem[], systemFolders = protectedFoldersExample()): string {
  const onPurpose = items.filter((item) => item.reason_code && LEFT_OUT_ON_PURPOSE.has(item.reason_code)).length;
  const counts = new Map<keyof typeof COUNTED_KINDS, number>();
  for (const item of items) {
    const code = item.reason_code;
    if (code === undefined || code === 'trash_folder' || code === 'symbolic_link') continue;
    counts.set(code, (counts.get(code) ?? 0) + 1);
  }
  const unread = items.length - onPurpose;
  const sentences: string[] = [];
  if (unread > 0) {
    const kinds = [...counts].map(([code, count]) => counted(count, COUNTED_KINDS[code])).join(', ');
    sentences.push(`${counted(unread, ['file', 'files'])} could not be scanned${kinds === '' ? '' : `: ${kinds}`}.`);
  }
  if (onPurpose > 0) {
    const left = counted(onPurpose, ['item was', 'items were']);
    sentences.push(`${left} left out on purpose: trash folders and links are never scanned.`);
  }
  if (counts.has('permission_denied')) {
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
}

// A note above the results with a disclosure listing paths and why each is there.
function Notice({ heading, text, summary, entries }: NoticeProps) {
  return (
    <div className="skipped-notice" role="note" aria-label={heading}>
      <span className="skipped-badge" aria-hidden="true">
        !
      </span>
      <div className="skipped-content">
        <h2 className="skipped-heading">{heading}</h2>
        <p className="skipped-text">{text}</p>
        <details className="skipped-details">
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
  fileOrder: FileOrder;
  selectedFiles: MarkedFiles;
  onToggleFile: (id: string, size: number) => void;
  review: FileReview;
}

// Files are put in order here, for the cards near the view only.
const GroupCard = memo(function GroupCard({
  position,
  group,
  fileOrder,
  selectedFiles,
  onToggleFile,
  review,
}: GroupCardProps) {
  const files = useMemo(() => orderFiles(group.files, fileOrder), [group.files, fileOrder]);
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
      {files.map((file) => (
        <FileRow key={file.id} file={file} selectedFiles={selectedFiles} onToggleFile={onToggleFile} review={review} />
      ))}
    </article>
  );
});

const fixedMarks = () => () => {};

// How long the pointer rests on an image row before its preview is asked
// for, so that passing over rows loads nothing.
const HOVER_DELAY_MS = 300;

// The preview of an image row: after the pointer rests on the row, or at
// once while anything in the row has keyboard focus.
function usePreviewAnchor(enabled: boolean) {
  const [anchor, setAnchor] = useState<PreviewAnchor | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const dismiss = useCallback(() => {
    clearTimeout(timer.current);
    setAnchor(null);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  if (!enabled) return { anchor: null, dismiss, handlers: {} };
  const place = (row: HTMLElement) => {
    const rect = row.getBoundingClientRect();
    const name = row.querySelector('.col-name')?.getBoundingClientRect() ?? rect;
    setAnchor({ top: rect.top, bottom: rect.bottom, left: name.left });
  };
  const handlers = {
    onMouseEnter: (event: MouseEvent<HTMLElement>) => {
      const row = event.currentTarget;
      clearTimeout(timer.current);
      timer.current = setTimeout(() => place(row), HOVER_DELAY_MS);
    },
    onMouseLeave: dismiss,
    onFocus: (event: FocusEvent<HTMLElement>) => place(event.currentTarget),
    onBlur: (event: FocusEvent<HTMLElement>) => {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) dismiss();
    },
  };
  return { anchor, dismiss, handlers };
}

function FileRow({
  file,
  selectedFiles,
  onToggleFile,
  review,
}: {
  file: DuplicateFile;
  selectedFiles: MarkedFiles;
  onToggleFile: (id: string, size: number) => void;
  review: FileReview;
}) {
  const protection = protectionWords(file);
  const marked =
    useSyncExternalStore(selectedFiles.subscribe ?? fixedMarks, () => selectedFiles.has(file.id)) &&
    protection === null;
  const preview = usePreviewAnchor(hasPreview(file.name));
  const { text: shownPath, setCell: setLocationCell } = useCutPath(file.path);
  return (
    // The handlers only show a picture; the row's controls are its check box and buttons.
    <div className={`file-row${marked ? ' file-row-marked' : ''}`} {...preview.handlers}>
      <span className="col-check">
        {protection === null ? (
          <input
            type="checkbox"
            className="file-check"
            checked={marked}
            onChange={() => onToggleFile(file.id, file.size ?? 0)}
            aria-label={`Mark ${file.full_path}`}
          />
        ) : (
          // A protected file has no mark to give: it always stays.
          <img
            src="/lock.svg"
            className="file-lock"
            width={14}
            height={14}
            alt={`Protected: ${file.full_path}`}
            title={protection}
          />
        )}
      </span>
      <span className="col-name">
        <FileIcon path={file.full_path} isFolder={false} fallbackName={file.name} className="file-row-icon" />
        <span className="file-name" title={file.name}>
          {file.name}
        </span>
        {protection !== null && <span className="file-protection">{protection}</span>}
        <RowTools file={file} review={review} />
      </span>
      <span className="col-location file-location" title={file.path} ref={setLocationCell}>
        <span aria-hidden="true">{shownPath}</span>
        <span className="visually-hidden">{file.path}</span>
      </span>
      <span className="col-size file-size">{formatFileSize(file.size)}</span>
      <span className="col-type file-type">{file.extension ? file.extension : 'Unknown'}</span>
      {preview.anchor !== null && <ImagePreview file={file} anchor={preview.anchor} onDismiss={preview.dismiss} />}
    </div>
  );
}
