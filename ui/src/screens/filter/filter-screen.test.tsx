import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLayoutEffect, useState } from 'react';
import { allCategoriesTicked, type FileTypes } from '../../shared/categories';
import type { ScanType, SelectionMode } from '../../shared/imported-item';
import { FilterScreen } from './filter-screen';

let flags: FileTypes;
function Host() {
  const [scanType, setScanType] = useState<ScanType>('quick');
  const [mode, setMode] = useState<SelectionMode>('all');
  const [fileTypes, setFileTypes] = useState(allCategoriesTicked);
  useLayoutEffect(() => {
    flags = fileTypes;
  });
  return (
    <FilterScreen
      scanType={scanType}
      setScanType={setScanType}
      selectionMode={mode}
      setSelectionMode={setMode}
      fileTypes={fileTypes}
      setFileTypes={setFileTypes}
    />
  );
}

describe('FilterScreen', () => {
  it('shows every category ticked on the first switch to "Custom" and keeps unticks across mode switches', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    expect(screen.getByText('Total Scan Mode')).toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: 'Custom' }));
    const boxes = screen.getAllByRole('checkbox');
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
});
