import { fireEvent, render, screen, within } from '@testing-library/react';
import { VirtuosoMockContext } from 'react-virtuoso';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { SkipReasonCode } from '../../shared/scan-records';
import { dupFile, dupGroup, groupOf } from '../../test/duplicate-groups';
import { AnalysisScreen, type AnalysisScreenProps } from './analysis-screen';

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

function renderScreen(props: Partial<AnalysisScreenProps>) {
  const all: AnalysisScreenProps = {
    scanning: false,
    progress: 0,
    duplicateGroups: [],
    selectedFiles: new Set(),
    onToggleFile: vi.fn(),
    reclaimableBytes: 0,
    scanType: 'quick',
    ...props,
  };
  render(
    <VirtuosoMockContext.Provider value={{ viewportHeight: 2000, itemHeight: 100 }}>
      <AnalysisScreen {...all} />
    </VirtuosoMockContext.Provider>,
  );
  return all;
}

const summary = () => screen.queryByTestId('results-summary')?.textContent ?? null;

describe('AnalysisScreen', () => {
  it.each([
    { scanType: 'quick', strip: 'Quick Scanning — Name & Size', waiting: 'Analyzing Name & Size Patterns...' },
    { scanType: 'deep', strip: 'Deep Scanning — Byte-by-Byte', waiting: 'Deep Analyzing Data Payload...' },
  ])('shows the $scanType progress and waiting texts while nothing has arrived', ({ scanType, strip, waiting }) => {
    renderScreen({ scanning: true, progress: 7, scanType, skippedItems: [{ path: '/x', reason: 'read error' }] });
    expect(screen.getByText(strip)).toBeInTheDocument();
    expect(screen.getByText(waiting)).toBeInTheDocument();
    expect(screen.getByText('7.0%')).toBeInTheDocument();
    expect(screen.getByRole('progressbar', { name: 'Scan progress' }).firstElementChild).toHaveStyle({ width: '7%' });
    expect(screen.getByText('Processing files and comparing data payload...')).toBeInTheDocument();
    expect(summary()).toBeNull();
    expect(screen.queryByText('Files Skipped')).toBeNull();
  });

  it('rounds progress to one decimal', () => {
    renderScreen({ scanning: true, progress: 33.333 });
    expect(screen.getByText('33.3%')).toBeInTheDocument();
  });

  it('says so when a scan ends without groups', () => {
    renderScreen({ scanning: false, progress: 100 });
    expect(screen.getByText('No duplicates found.')).toBeInTheDocument();
    expect(summary()).toBe('RESULTS: 0 CLUSTERS / 0 Bytes RECLAIMABLE');
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('lists groups as cards with numbered badges and file rows, and toggles a file', () => {
    const groups = [
      groupOf('7', 'a.txt', 'b.txt'),
      dupGroup('3', [dupFile('/p/notes', 1536, '1.50 KB'), dupFile('/q/notes', 1536, '1.50 KB')], 'quick'),
    ];
    const props = renderScreen({
      scanning: true,
      duplicateGroups: groups,
      selectedFiles: new Set(['/q/notes']),
      reclaimableBytes: 1536,
    });
    expect(summary()).toBe('RESULTS: 2 CLUSTERS / 1.5 KB RECLAIMABLE');

    const second = screen.getByRole('article', { name: 'Group 2: notes' });
    expect(within(second).getByText('2')).toHaveClass('group-position');
    expect(within(second).getByText('2 ITEMS')).toBeInTheDocument();
    expect(second).toHaveTextContent('Size & Name Meta Match: Potentially 90%');
    // Row sizes read as the header's figure does, not as the backend's two decimals.
    expect(within(second).getAllByText('1.5 KB')).toHaveLength(2);
    expect(within(second).getAllByText('Unknown')).toHaveLength(2);
    expect(within(second).getByTitle('/q')).toHaveClass('file-location');

    const kept = within(second).getByRole('checkbox', { name: 'Mark /p/notes' });
    const marked = within(second).getByRole('checkbox', { name: 'Mark /q/notes' });
    expect(kept).not.toBeChecked();
    expect(marked).toBeChecked();
    expect(marked.closest('.file-row')).toHaveClass('file-row-marked');
    fireEvent.click(kept);
    expect(props.onToggleFile).toHaveBeenCalledWith('/p/notes', 1536);

    const first = screen.getByRole('article', { name: 'Group 1: a.txt' });
    expect(within(first).getAllByText('TXT')).toHaveLength(2);
  });

  it('shows a lock and the reason in words in place of the check box of a protected file', () => {
    const group = dupGroup('1', [
      { ...dupFile('/usr/lib/libz.so'), protected: 'package' },
      { ...dupFile('/home/me/.git/x'), protected: 'repository' },
      dupFile('/tmp/libz.so'),
    ]);
    // A mark left on a protected file's id is not shown as one.
    const props = renderScreen({ duplicateGroups: [group], selectedFiles: new Set(['/usr/lib/libz.so']) });
    const card = screen.getByRole('article', { name: 'Group 1: libz.so' });
    expect(within(card).getAllByRole('checkbox')).toHaveLength(1);
    const lock = within(card).getByRole('img', { name: 'Protected: /usr/lib/libz.so' });
    expect(lock).toHaveAttribute('title', 'Installed with the operating system');
    expect(lock.closest('.file-row')).not.toHaveClass('file-row-marked');
    expect(within(card).getByText('Inside a version-control repository')).toBeInTheDocument();
    fireEvent.click(lock);
    expect(props.onToggleFile).not.toHaveBeenCalled();
  });

  it('shows the skipped entries with their reasons once the scan has ended, behind a closed disclosure', () => {
    renderScreen({
      duplicateGroups: [groupOf('1', 'a', 'b')],
      skippedItems: [
        { path: '/s/locked', reason: 'permission denied' },
        { path: '/s/caf\uFFFD', reason: 'name is not valid UTF-8' },
        { path: '/s/old', reason: '' },
      ],
    });
    const notice = screen.getByRole('note', { name: 'Files Skipped' });
    const details = within(notice).getByText('View Skipped Files (3)').closest('details');
    expect(details).not.toHaveAttribute('open');
    expect(
      within(details!)
        .getAllByRole('listitem')
        .map((line) => line.textContent),
    ).toEqual(['/s/locked — permission denied', '/s/caf\uFFFD — name is not valid UTF-8', '/s/old']);
    expect(screen.getByText('Review and manage found duplicate clusters.')).toBeInTheDocument();
  });

  // The test environment's user agent names no system, as on Linux.
  it.each<{ what: string; codes: (SkipReasonCode | null)[]; text: string }>([
    {
      what: "counts each reason and names this system's protected folders when reading was refused",
      codes: ['permission_denied', 'read_error', 'permission_denied', 'read_error'],
      text:
        '4 files could not be scanned: 2 with permission denied, 2 read errors. ' +
        'Reading is often refused in protected system folders (like /root or /lost+found). The list says why for each.',
    },
    {
      what: 'says one of each in the singular',
      codes: ['read_error', 'trash_folder'],
      text:
        '1 file could not be scanned: 1 read error. ' +
        '1 item was left out on purpose: trash folders and links are never scanned. The list says why for each.',
    },
    {
      what: 'names no folders when nothing was refused',
      codes: ['vanished', 'invalid_name', 'vanished', 'invalid_name'],
      text:
        '4 files could not be scanned: 2 vanished during the scan, 2 with names that are not valid UTF-8. ' +
        'The list says why for each.',
    },
    {
      what: 'tells trash folders and links apart from files that could not be read',
      codes: ['trash_folder', 'permission_denied', 'symbolic_link', 'invalid_name'],
      text:
        '2 files could not be scanned: 1 with permission denied, 1 with a name that is not valid UTF-8. ' +
        '2 items were left out on purpose: trash folders and links are never scanned. ' +
        'Reading is often refused in protected system folders (like /root or /lost+found). The list says why for each.',
    },
    {
      what: 'gives no breakdown for entries without a reason',
      codes: [null, null],
      text: '2 files could not be scanned. The list says why for each.',
    },
  ])('$what', ({ codes, text }) => {
    // The notice goes by the codes alone: the words here are none of the backend's.
    renderScreen({
      skippedItems: codes.map((code, index) =>
        code === null
          ? { path: `/s/${index}`, reason: '' }
          : { path: `/s/${index}`, reason: `why ${index}`, reason_code: code },
      ),
    });
    const notice = screen.getByRole('note', { name: 'Files Skipped' });
    expect(notice.querySelector('.skipped-text')).toHaveTextContent(text);
    expect(notice).not.toHaveTextContent('C:\\Windows');
  });

  it.each([
    { scanning: true, shown: false },
    { scanning: false, shown: true },
  ])('shows the stopped notice and the last action once no scan runs (scanning: $scanning)', ({ scanning, shown }) => {
    renderScreen({ scanning, scanStopped: true, actionOutcome: <p>Moved 2 files to the Trash</p> });
    const stopped = screen.queryByRole('note', { name: 'Scan stopped' });
    expect(stopped?.textContent ?? null).toBe(shown ? '!Scan stopped: results are incomplete' : null);
    expect(screen.queryByText('Moved 2 files to the Trash') !== null).toBe(shown);
  });
});
