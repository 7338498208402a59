import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLayoutEffect, useState } from 'react';
import { allCategoriesTicked, type FileTypes } from '../../shared/categories';
import type { ScanType, SelectionMode } from '../../shared/imported-item';
import { DEFAULT_SCAN_FILTERS, scanFilterArgs, type ScanFilters } from '../../shared/scan-filters';
import { dialog } from '../../test/fake-shell';
import { placeTooltip } from './card-tooltip';
import { FilterScreen } from './filter-screen';

let flags: FileTypes;
let shownFilters: ScanFilters;
function Host({ roots = [] }: { roots?: string[] }) {
  const [scanType, setScanType] = useState<ScanType>('quick');
  const [mode, setMode] = useState<SelectionMode>('all');
  const [fileTypes, setFileTypes] = useState(allCategoriesTicked);
  const [filters, setFilters] = useState(DEFAULT_SCAN_FILTERS);
  useLayoutEffect(() => {
    flags = fileTypes;
    shownFilters = filters;
  });
  return (
    <FilterScreen
      scanType={scanType}
      setScanType={setScanType}
      selectionMode={mode}
      setSelectionMode={setMode}
      fileTypes={fileTypes}
      setFileTypes={setFileTypes}
      scanFilters={filters}
      setScanFilters={setFilters}
      roots={roots}
    />
  );
}

describe('FilterScreen', () => {
  it('shows every category ticked on the first switch to "Custom" and keeps unticks across mode switches', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    expect(screen.getByText('Total Scan Mode')).toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: 'Custom' }));
    const boxes = screen.getAllByRole('checkbox').filter((box) => box.closest('.category-grid'));
    expect(boxes.map((box) => box.closest('label')?.textContent)).toEqual([
      'Documents',
      'Images',
      'Videos',
      'Audio',
      'Archives',
      'Databases',
      'Executables',
      'Emails',
      'Developer',
      'Other',
    ]);
    expect(boxes.every((box) => (box as HTMLInputElement).checked)).toBe(true);

    await user.click(screen.getByText('Videos')); // anywhere on the card
    await user.click(screen.getByRole('checkbox', { name: 'Emails' }));
    await user.click(screen.getByRole('radio', { name: 'All Files' }));
    await user.click(screen.getByRole('radio', { name: 'Custom' }));
    expect(screen.getByRole('checkbox', { name: 'Videos' })).not.toBeChecked();
    expect(screen.getByRole('checkbox', { name: 'Emails' })).not.toBeChecked();
    expect(screen.getByRole('checkbox', { name: 'Images' })).toBeChecked();
    expect(flags.video).toBe(false);
  });

  it.each([
    ['Developer', '70 Formats', '.js, .py, .java'],
    ['Emails', '15 Formats', '.pst, .ost, .msg'],
    ['Documents', '51 Formats', '.pdf, .doc, .docx'],
  ])('shows the %s tooltip with its own count on hover', async (label, badge, start) => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    await user.click(screen.getByRole('radio', { name: 'Custom' }));
    const card = screen.getByRole('checkbox', { name: label }).closest('label')!;
    await user.hover(card);
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveTextContent(badge);
    expect(tooltip.querySelector('p')?.textContent?.startsWith(start)).toBe(true);
    await user.unhover(card);
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('chooses the scan method and explains each on hover', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    expect(screen.getByRole('radio', { name: 'Quick Scan' })).toHaveAttribute('aria-checked', 'true');
    await user.click(screen.getByRole('radio', { name: 'Deep Content Scan' }));
    expect(screen.getByRole('radio', { name: 'Deep Content Scan' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('radio', { name: 'Quick Scan' })).toHaveAttribute('aria-checked', 'false');
    expect(screen.getByRole('tooltip')).toHaveTextContent(/Strict byte-by-byte analysis/);
  });

  it('shows a tooltip on keyboard focus, outside the scrolling grid, hides it on Escape and when focus leaves', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    await user.click(screen.getByRole('radio', { name: 'Custom' }));
    // A click focuses the card as well; the tooltip goes with the pointer.
    const images = screen.getByRole('checkbox', { name: 'Images' });
    await user.click(images);
    await user.unhover(images.closest('label')!);
    expect(screen.queryByRole('tooltip')).toBeNull();

    await user.tab();
    const videos = screen.getByRole('checkbox', { name: 'Videos' });
    expect(videos).toHaveFocus();
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveTextContent('43 Formats');
    expect(videos).toHaveAccessibleDescription(/43 Formats/);
    expect(tooltip.closest('.category-grid, .filter-screen')).toBeNull();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('tooltip')).toBeNull();
    await user.tab();
    expect(screen.getByRole('tooltip')).toHaveTextContent('35 Formats');
    await user.tab();
    expect(screen.getAllByRole('tooltip').map((shown) => shown.textContent)).toEqual([
      expect.stringContaining('41 Formats'),
    ]);
  });
});

describe('scan filters', () => {
  it.each<{ case: string; filters: ScanFilters; args: object }>([
    { case: 'defaults send nothing', filters: DEFAULT_SCAN_FILTERS, args: {} },
    { case: 'a minimum size', filters: { ...DEFAULT_SCAN_FILTERS, minSize: 1024 }, args: { minSize: 1024 } },
    {
      case: 'every filter set',
      filters: { minSize: 104857600, excludedPaths: ['/a', '/b c'], skipHidden: true, protectedPaths: ['/k'] },
      args: { minSize: 104857600, excludedPaths: ['/a', '/b c'], skipHidden: true, protectedPaths: ['/k'] },
    },
    { case: 'hidden files only', filters: { ...DEFAULT_SCAN_FILTERS, skipHidden: true }, args: { skipHidden: true } },
  ])('request: $case', ({ filters, args }) => {
    expect(scanFilterArgs(filters)).toStrictEqual(args);
  });

  it("offers the sizes in the app's units and edits the excluded folders through the folder dialog", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    const size = screen.getByRole('combobox', { name: 'Minimum File Size' });
    expect([...size.querySelectorAll('option')].map((option) => option.textContent)).toEqual([
      'None',
      '1 KB',
      '100 KB',
      '1 MB',
      '10 MB',
      '100 MB',
    ]);
    await user.selectOptions(size, '10 MB');
    expect(shownFilters.minSize).toBe(10 * 1024 * 1024);

    dialog.open.mockResolvedValueOnce(['/data/cache', '/data/tmp']).mockResolvedValueOnce(null);
    await user.click(screen.getByRole('button', { name: 'Add Folder to Excluded Folders' }));
    expect(dialog.open).toHaveBeenCalledWith({ directory: true, multiple: true, title: 'Select Folders to Exclude' });
    await user.click(screen.getByRole('button', { name: 'Add Folder to Excluded Folders' })); // cancelled: nothing changes
    const list = screen.getByRole('list', { name: 'Excluded folders' });
    expect(list).toHaveTextContent('/data/cache/data/tmp');
    await user.click(screen.getByRole('button', { name: 'Remove /data/cache' }));
    expect(shownFilters.excludedPaths).toEqual(['/data/tmp']);

    dialog.open.mockResolvedValueOnce(['/data/tmp']);
    await user.click(screen.getByRole('button', { name: 'Add Folder to Excluded Folders' }));
    expect(shownFilters.excludedPaths).toEqual(['/data/tmp']); // listed once

    // The protected folders: the same list, kept apart.
    dialog.open.mockResolvedValueOnce(['/photos', '/data/tmp']);
    await user.click(screen.getByRole('button', { name: 'Add Folder to Protected Folders' }));
    expect(dialog.open).toHaveBeenLastCalledWith({
      directory: true,
      multiple: true,
      title: 'Select Folders to Protect',
    });
    expect(screen.getByRole('list', { name: 'Protected folders' })).toHaveTextContent('/photos/data/tmp');
    await user.click(
      within(screen.getByRole('list', { name: 'Protected folders' })).getByRole('button', { name: 'Remove /data/tmp' }),
    );
    expect(shownFilters.protectedPaths).toEqual(['/photos']);
    expect(shownFilters.excludedPaths).toEqual(['/data/tmp']);

    await user.click(screen.getByRole('checkbox', { name: 'Skip hidden files and folders' }));
    expect(scanFilterArgs(shownFilters)).toStrictEqual({
      minSize: 10485760,
      excludedPaths: ['/data/tmp'],
      skipHidden: true,
      protectedPaths: ['/photos'],
    });
  });

  it.each([
    [['/'], true],
    [['C:\\'], true],
    [['D:'], true],
    [['/home/me', '/'], true],
    [['/home/me'], false],
    [['C:\\Users'], false],
    [[], false],
  ])('with the roots %j says that system files stay: %s', (roots, shown) => {
    render(<Host roots={roots} />);
    const note = screen.queryByRole('note');
    expect(note !== null).toBe(shown);
    if (note !== null) expect(note).toHaveTextContent('System files on this drive will be shown but never removed.');
  });
});

describe('placeTooltip', () => {
  const view = { width: 800, height: 600 };
  const size = { width: 240, height: 100 };
  it.each([
    ['right with room', { left: 100, top: 200, width: 150, height: 40 }, 'right', 'right', 260, 170, 50],
    ['right in the right-hand column', { left: 500, top: 200, width: 150, height: 40 }, 'right', 'left', 250, 170, 50],
    ['left at the window edge', { left: 20, top: 200, width: 150, height: 40 }, 'left', 'right', 180, 170, 50],
    ['beside a card at the bottom', { left: 100, top: 560, width: 150, height: 30 }, 'right', 'right', 260, 492, 83],
    ['beside a card at the top', { left: 100, top: 0, width: 150, height: 20 }, 'right', 'right', 260, 8, 2],
  ] as const)('places it %s', (_case, anchor, preferred, side, left, top, arrowTop) => {
    expect(placeTooltip(anchor, size, view, preferred)).toEqual({ side, left, top, arrowTop });
  });
});
