import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { VirtuosoMockContext } from 'react-virtuoso';
import { beforeEach, expect, it, vi } from 'vitest';
import { dialog, fakeShell, type RecordedCall } from '../test/fake-shell';
import { dupFile, dupGroup, recorded, scanProgress } from '../test/duplicate-groups';
import { App } from './app';

const photos = '/home/me/Photos';
const f = (name: string, size = 1024) => dupFile(`${photos}/${name}`, size);
const groupA = dupGroup('1', [f('a.jpg'), f('b.jpg'), f('c.jpg')]);
const groupB = dupGroup('2', [f('d.png', 2048), f('e.png', 2048)]);

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  fakeShell.respond('get_path_info', () => ({ is_dir: true, size: 4096 }));
});

// Picks one folder, chooses the method and starts the scan; gives the scan call.
async function startScan(user: UserEvent, method = 'Deep Content Scan'): Promise<RecordedCall> {
  render(
    <VirtuosoMockContext.Provider value={{ viewportHeight: 4000, itemHeight: 120 }}>
      <App />
    </VirtuosoMockContext.Provider>,
  );
  await user.click(screen.getByRole('button', { name: 'Scan Folder' }));
  dialog.open.mockResolvedValueOnce(photos);
  await user.click(screen.getByRole('button', { name: 'Browse Folder' }));
  await waitFor(() => expect(screen.getByRole('button', { name: 'Next →' })).toBeEnabled());
  await user.click(screen.getByRole('button', { name: 'Next →' }));
  await user.click(screen.getByRole('radio', { name: method }));
  await user.click(screen.getByRole('button', { name: 'Start Scan' }));
  await waitFor(() => expect(fakeShell.pendingCalls('scan_duplicates')).toHaveLength(1));
  return fakeShell.pendingCalls('scan_duplicates')[0]!;
}

const checkbox = (name: string) => screen.getByRole('checkbox', { name: `Mark ${photos}/${name}` });
const footerMessage = () => screen.queryByRole('alert')?.textContent ?? '';

it(
  'runs the road of one deep scan: stream, final list, automatic marks, trash, shrunken list',
  { timeout: 20000 },
  async () => {
    const user = userEvent.setup();
    const scan = await startScan(user);
    expect(scan.args).toMatchObject({ paths: [photos], scanType: 'deep', allowedExtensions: [] });
    expect(screen.getByText('Deep Analyzing Data Payload...')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '✕ Cancel' })).toBeInTheDocument();

    act(() => {
      fakeShell.emit('scan-progress', scanProgress(55, { current_file: 'x' }), scan.callId);
      fakeShell.emit('duplicates-batch', [groupB], scan.callId);
    });
    expect(await screen.findByRole('article', { name: 'Group 1: d.png' })).toBeInTheDocument();
    expect(screen.getByText('55.0%')).toBeInTheDocument();

    await act(async () =>
      scan.resolve({
        groups: [groupA, groupB],
        skipped_files: [`${photos}/locked.bin`],
        skipped_items: [{ path: `${photos}/locked.bin`, reason: 'permission denied' }],
      }),
    );
    expect(screen.getByRole('article', { name: 'Group 1: a.jpg' })).toBeInTheDocument();
    expect(screen.getByText('View Skipped Files (1)')).toBeInTheDocument();
    expect(checkbox('a.jpg')).not.toBeChecked();
    for (const name of ['b.jpg', 'c.jpg', 'e.png']) expect(checkbox(name)).toBeChecked();
    expect(screen.getByText('3 Items Marked')).toBeInTheDocument();
    expect(screen.getByText('Reclaim 4 KB Storage')).toBeInTheDocument();
    expect(screen.getByTestId('results-summary')).toHaveTextContent('2 CLUSTERS / 4 KB RECLAIMABLE');

    fakeShell.respond('delete_files', () => ({
      successful: [`${photos}/b.jpg`, `${photos}/e.png`],
      failed: [[`${photos}/c.jpg`, 'Failed to move to trash: busy']],
    }));
    await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
    await user.click(screen.getByRole('menuitem', { name: 'Move to Trash' }));
    const confirm = screen.getByRole('dialog', { name: 'Move to Trash?' });
    expect(confirm).toHaveTextContent('Move 3 files (4 KB) to your system Trash.');
    await user.click(within(confirm).getByRole('button', { name: 'Yes, Move' }));

    await waitFor(() =>
      expect(footerMessage()).toBe('Failed to process 1 file(s). They might be in use by another program.'),
    );
    const keptA = { keptCopies: [{ path: `${photos}/a.jpg`, size: 1024 }], compareContent: false };
    expect(fakeShell.callsOf('delete_files')[0]?.args?.files).toEqual([
      { path: `${photos}/b.jpg`, size: 1024, ...keptA },
      { path: `${photos}/c.jpg`, size: 1024, ...keptA },
      {
        path: `${photos}/e.png`,
        size: 2048,
        keptCopies: [{ path: `${photos}/d.png`, size: 2048 }],
        compareContent: false,
      },
    ]);
    expect(screen.queryByRole('article', { name: /d\.png/ })).toBeNull();
    // The card counts the two files it holds now.
    const card = screen.getByRole('article', { name: 'Group 1: a.jpg' });
    expect(card.querySelector('.group-matches')).toHaveTextContent(/^2 ITEMS$/);
    expect(checkbox('c.jpg')).toBeChecked();
    expect(checkbox('a.jpg')).not.toBeChecked();
    expect(screen.getByText('1 Items Marked')).toBeInTheDocument();
  },
);

it('keeps and marks the groups shown when the scan is cancelled, and ignores its late result', async () => {
  const user = userEvent.setup();
  const scan = await startScan(user);
  act(() => fakeShell.emit('duplicates-batch', [groupA], scan.callId));
  await screen.findByRole('article', { name: 'Group 1: a.jpg' });
  await user.click(screen.getByRole('button', { name: '✕ Cancel' }));
  expect(screen.getByText('2 Items Marked')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'CSV Export' })).toBeInTheDocument();

  await act(async () => scan.resolve({ groups: [groupB], skipped_files: ['/late'] }));
  expect(screen.getByRole('article', { name: 'Group 1: a.jpg' })).toBeInTheDocument();
  expect(screen.queryByText('Files Skipped')).toBeNull();
});

it('starts a new scan with no marks: its figures count only what it shows', async () => {
  const user = userEvent.setup();
  const first = await startScan(user);
  await act(async () => first.resolve({ groups: [groupA, groupB] }));
  expect(screen.getByTestId('results-summary')).toHaveTextContent('2 CLUSTERS / 4 KB RECLAIMABLE');

  await user.click(screen.getByRole('button', { name: '← Back' }));
  await user.click(screen.getByRole('button', { name: 'Start Scan' }));
  await waitFor(() => expect(fakeShell.pendingCalls('scan_duplicates')).toHaveLength(1));
  const second = fakeShell.pendingCalls('scan_duplicates')[0]!;
  act(() => fakeShell.emit('duplicates-batch', [groupA], second.callId));
  await screen.findByRole('article', { name: 'Group 1: a.jpg' });
  expect(screen.getByTestId('results-summary')).toHaveTextContent('1 CLUSTERS / 0 Bytes RECLAIMABLE');
  for (const name of ['a.jpg', 'b.jpg', 'c.jpg']) expect(checkbox(name)).not.toBeChecked();

  await act(async () => second.resolve({ groups: [groupA] }));
  expect(screen.getByTestId('results-summary')).toHaveTextContent('1 CLUSTERS / 2 KB RECLAIMABLE');
});

it('leaves name-only groups unmarked, has quick copies checked against the kept ones, and lists what stayed and what was skipped', async () => {
  const user = userEvent.setup();
  const scan = await startScan(user, 'Quick Scan');
  const quick = dupGroup('1', [recorded(f('a.jpg')), recorded(dupFile(`${photos}/copy/a.jpg`, 1024))], 'quick');
  const nameOnly = dupGroup('2', [recorded(f('n.txt', 10)), recorded(dupFile(`${photos}/old/n.txt`, 20))], 'name-only');
  await act(async () =>
    scan.resolve({
      groups: [quick, nameOnly],
      skipped_files: [`${photos}/.Trash-0`],
      skipped_items: [{ path: `${photos}/.Trash-0`, reason: 'trash folder', reason_code: 'trash_folder' }],
    }),
  );
  expect(screen.getByText('1 Items Marked')).toBeInTheDocument();
  expect(screen.getByRole('checkbox', { name: `Mark ${photos}/copy/a.jpg` })).toBeChecked();
  for (const box of within(screen.getByRole('article', { name: 'Group 2: n.txt' })).getAllByRole('checkbox')) {
    expect(box).not.toBeChecked();
  }
  expect(screen.getByRole('note', { name: 'Files Skipped' })).toHaveTextContent(`${photos}/.Trash-0 — trash folder`);

  const differs = 'not removed: its content differs from the copy you keep';
  fakeShell.respond('delete_files', () => ({
    successful: [],
    failed: [[`${photos}/copy/a.jpg`, differs]],
    failed_codes: ['content_differs'],
  }));
  await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
  await user.click(screen.getByRole('menuitem', { name: 'Move to Trash' }));
  await user.click(screen.getByRole('button', { name: 'Yes, Move' }));
  await waitFor(() => expect(footerMessage()).toBe('Failed to process 1 file(s): see Details above for why.'));
  const [kept, marked] = quick.files.map((file) => ({
    path: file.full_path,
    size: file.size,
    modified: file.modified,
    fileId: file.file_id,
    statusChanged: file.status_changed,
  }));
  expect(fakeShell.callsOf('delete_files')[0]?.args?.files).toEqual([
    { ...marked, keptCopies: [kept], compareContent: true },
  ]);
  expect(screen.getByRole('status', { name: 'Last action' })).toHaveTextContent('Moved 0 files to the Trash; 1 failed');
  await user.click(screen.getByRole('button', { name: 'Details' }));
  const details = screen.getByRole('dialog', { name: 'Details' });
  expect(within(details).getByRole('listitem')).toHaveTextContent(`${photos}/copy/a.jpg${differs}`);
  await user.click(within(details).getByRole('button', { name: 'Close' }));
  expect(screen.getByRole('checkbox', { name: `Mark ${photos}/copy/a.jpg` })).toBeChecked();
  expect(screen.getByRole('checkbox', { name: `Mark ${photos}/old/n.txt` })).not.toBeChecked();

  await user.click(screen.getByRole('button', { name: '← Back' }));
  await user.click(screen.getByRole('button', { name: 'Start Scan' }));
  expect(screen.queryByRole('status', { name: 'Last action' })).toBeNull();
});

it('undoes what a move or a move to the trash put away, latest first; a permanent deletion offers no undo', async () => {
  const user = userEvent.setup();
  const scan = await startScan(user);
  await act(async () => scan.resolve({ groups: [groupA, groupB] }));
  const at = (name: string) => `${photos}/${name}`;
  const entry = (path: string) => ({ path: `/trash/files/${path.slice(photos.length + 1)}`, device: 1, inode: 2 });
  const every = (args: Record<string, unknown> | undefined) => (args?.files as { path: string }[]).map((f) => f.path);
  fakeShell.respond('delete_files', (args) => ({
    successful: every(args),
    failed: [],
    trashed: every(args).map((path) => [path, entry(path)]),
  }));
  fakeShell.respond('move_files_to_folder', (args) => ({
    successful: every(args),
    failed: [],
    moved: every(args).map((path) => [path, `/dest/${path}`]),
  }));
  fakeShell.respond('restore_files', (args) => ({
    successful: (args?.items as [string, unknown][]).map(([path]) => path),
    failed: [],
  }));
  fakeShell.respond('permanently_delete_files', (args) => ({ successful: every(args), failed: [] }));
  const line = () => screen.getByRole('status', { name: 'Last action' });
  // Answers what the confirmation said.
  const runFromMenu = async (entryName: string, confirmName: RegExp) => {
    await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
    await user.click(screen.getByRole('menuitem', { name: entryName }));
    const said = screen.getByRole('dialog').textContent;
    await user.click(screen.getByRole('button', { name: confirmName }));
    return said;
  };

  // Everything marked goes, and both groups with it; Undo brings them back, unmarked.
  await runFromMenu('Move to Trash', /^Yes/);
  await waitFor(() => expect(line()).toHaveTextContent('Moved 3 files to the Trash'));
  expect(screen.queryByRole('article', { name: /a\.jpg/ })).toBeNull();
  await user.click(within(line()).getByRole('button', { name: 'Undo' }));
  await waitFor(() => expect(line()).toHaveTextContent('Restored 3 files'));
  expect(fakeShell.callsOf('restore_files')[0]?.args?.items).toEqual(
    [at('b.jpg'), at('c.jpg'), at('e.png')].map((path) => [path, entry(path)]),
  );
  expect(screen.getByRole('article', { name: 'Group 1: a.jpg' })).toBeInTheDocument();
  expect(screen.getByRole('article', { name: 'Group 2: d.png' })).toBeInTheDocument();
  for (const name of ['a.jpg', 'b.jpg', 'c.jpg', 'd.png', 'e.png']) expect(checkbox(name)).not.toBeChecked();
  expect(within(line()).queryByRole('button', { name: 'Undo' })).toBeNull();

  // Two actions, undone the last first. After the move the automatic marks
  // are back (c and e), and the trash takes them.
  await user.click(checkbox('b.jpg'));
  await runFromMenu('Move to Folder...', /^Yes, Move/);
  await waitFor(() => expect(line()).toHaveTextContent("Moved 1 file to 'Duplicate Files'"));
  await runFromMenu('Move to Trash', /^Yes/);
  await waitFor(() => expect(line()).toHaveTextContent('Moved 2 files to the Trash'));
  await user.click(within(line()).getByRole('button', { name: 'Undo' }));
  await waitFor(() => expect(fakeShell.callsOf('restore_files')).toHaveLength(2));
  expect(fakeShell.callsOf('restore_files')[1]?.args?.items).toEqual(
    [at('c.jpg'), at('e.png')].map((path) => [path, entry(path)]),
  );
  await user.click(within(line()).getByRole('button', { name: 'Undo' }));
  await waitFor(() => expect(fakeShell.callsOf('restore_files')).toHaveLength(3));
  expect(fakeShell.callsOf('restore_files')[2]?.args?.items).toEqual([[at('b.jpg'), `/dest/${at('b.jpg')}`]]);
  await waitFor(() => expect(checkbox('b.jpg')).not.toBeChecked());
  expect(within(line()).queryByRole('button', { name: 'Undo' })).toBeNull();
  for (const path of [at('a.jpg'), at('d.png')])
    expect(screen.getByRole('checkbox', { name: `Mark ${path}` })).not.toBeChecked();

  expect(await runFromMenu('Permanently Delete', /^Yes, Delete/)).toContain('permanently. This cannot be undone.');
  await waitFor(() => expect(line()).toHaveTextContent('Deleted 2 files permanently'));
  expect(within(line()).queryByRole('button', { name: 'Undo' })).toBeNull();
});

it('keeps offering Undo for what a restore did not bring back', async () => {
  const user = userEvent.setup();
  const scan = await startScan(user);
  await act(async () => scan.resolve({ groups: [groupA, groupB] }));
  const at = (name: string) => `${photos}/${name}`;
  const entry = (path: string): [string, { path: string; device: number; inode: number }] => [
    path,
    { path: `/trash/files/${path.slice(photos.length + 1)}`, device: 1, inode: 2 },
  ];
  fakeShell.respond('delete_files', (args) => {
    const paths = (args?.files as { path: string }[]).map((file) => file.path);
    return { successful: paths, failed: [], trashed: paths.map(entry) };
  });
  await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
  await user.click(screen.getByRole('menuitem', { name: 'Move to Trash' }));
  await user.click(screen.getByRole('button', { name: 'Yes, Move' }));
  const line = () => screen.getByRole('status', { name: 'Last action' });
  await waitFor(() => expect(line()).toHaveTextContent('Moved 3 files to the Trash'));

  // c.jpg's place is taken, and a cancel comes before e.png.
  const taken = 'not restored: something else is at the original path now';
  fakeShell.respond('restore_files', () => ({ successful: [at('b.jpg')], failed: [[at('c.jpg'), taken]] }));
  await user.click(within(line()).getByRole('button', { name: 'Undo' }));
  await waitFor(() =>
    expect(line()).toHaveTextContent('Restored 1 file; 1 could not be restored; cancelled after 2 of 3'),
  );
  expect(footerMessage()).toBe('Failed to restore 1 file(s): see Details above for why.');
  expect(screen.getByRole('article', { name: 'Group 1: a.jpg' })).toHaveTextContent('b.jpg');
  expect(checkbox('b.jpg')).not.toBeChecked();

  fakeShell.respond('restore_files', (args) => ({
    successful: (args?.items as [string, unknown][]).map(([path]) => path),
    failed: [],
  }));
  await user.click(within(line()).getByRole('button', { name: 'Undo' }));
  await waitFor(() => expect(line()).toHaveTextContent('Restored 2 files'));
  expect(fakeShell.callsOf('restore_files')[1]?.args?.items).toEqual([entry(at('c.jpg')), entry(at('e.png'))]);
  expect(screen.getByRole('article', { name: 'Group 2: d.png' })).toBeInTheDocument();
  expect(within(line()).queryByRole('button', { name: 'Undo' })).toBeNull();
  expect(footerMessage()).toBe('');
});
