import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLayoutEffect, useState } from 'react';
import { vi } from 'vitest';
import { dialog, fakeShell } from '../../test/fake-shell';
import type { DriveInfo, ImportedItem, ImportSource, ScanDepth } from '../../shared/imported-item';
import { ImportScreen } from './import-screen';

// The state ImportScreen edits lives in App; this host plays App's part.
let state: { items: ImportedItem[]; systemOption: string | null; depth: ScanDepth };
// Leaves the screen and comes back, as the footer's Next and Back do.
let setScreenShown: (shown: boolean) => void = () => {};
function Host({ source = null, systemOption = null }: { source?: ImportSource | null; systemOption?: string | null }) {
  const [shown, setShown] = useState(true);
  const [selected, setSelected] = useState<ImportSource | null>(source);
  const [items, setItems] = useState<ImportedItem[]>([]);
  const [option, setOption] = useState<string | null>(systemOption);
  const [depth, setDepth] = useState<ScanDepth>('all');
  useLayoutEffect(() => {
    state = { items, systemOption: option, depth };
  });
  useLayoutEffect(() => {
    setScreenShown = setShown;
  }, []);
  if (!shown) return null;
  return (
    <ImportScreen
      importSource={selected}
      setImportSource={setSelected}
      importedItems={items}
      setImportedItems={setItems}
      systemOption={option}
      setSystemOption={setOption}
      scanDepth={depth}
      setScanDepth={setDepth}
    />
  );
}

const rows = () =>
  screen.queryAllByRole('listitem').map((row) => {
    const texts = [...row.querySelectorAll('span')].map((span) => span.textContent);
    return texts.join(' | ');
  });

describe('ImportScreen', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('offers the three sources, then lists picked files with their sizes in dialog order, a name not in UTF-8 included', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host />);
    expect(screen.getByRole('heading', { name: 'Select Import Source' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Select Files' }));
    expect(screen.getByRole('heading', { name: 'Import: Select Files' })).toBeInTheDocument();
    expect(screen.getByText('0 Items')).toBeInTheDocument();

    dialog.open.mockResolvedValueOnce(['/data/a.txt', '/other/a.txt', '/data/b.bin', '/data/caf\uFFFD.txt']);
    fakeShell.respond('get_path_info', (args) => {
      if (args?.path === '/data/a.txt') return { is_dir: false, size: 1536 };
      if (args?.path === '/other/a.txt' || args?.path === '/data/caf\uFFFD.txt') return null;
      throw 'unreadable';
    });
    await user.click(screen.getByRole('button', { name: 'Browse Files' }));

    expect(dialog.open).toHaveBeenCalledWith({ multiple: true, title: 'Select Files for Duplicate Scan' });
    await waitFor(() =>
      expect(rows()).toEqual([
        'a.txt | /data | 1.5 KB',
        'a.txt | /other | Unknown',
        'b.bin | /data | Unknown',
        'caf\uFFFD.txt | /data | Invalid name',
      ]),
    );
    expect(state.items.map((item) => [item.fullPath, item.isFolder])).toEqual([
      ['/data/a.txt', false],
      ['/other/a.txt', false],
      ['/data/b.bin', false],
      ['/data/caf\uFFFD.txt', false],
    ]);
    expect(console.error).toHaveBeenCalledWith('Error getting path info for', '/data/b.bin', 'unreadable');
    expect(screen.getByText('4 Items')).toBeInTheDocument();
  });

  it('keeps a second copy of the same file and removes only the row whose button is pressed', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host source="files" />);
    fakeShell.respond('get_path_info', () => ({ is_dir: false, size: 10 }));
    dialog.open.mockResolvedValue(['/x/same.txt']);
    await user.click(screen.getByRole('button', { name: 'Browse Files' }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: '+ Add Files' }));
    await waitFor(() => expect(rows()).toHaveLength(2));
    const [first, second] = state.items;
    expect(first!.id).not.toBe(second!.id);

    await user.click(within(screen.getAllByRole('listitem')[0]!).getByRole('button', { name: 'Remove same.txt' }));
    expect(state.items).toEqual([second]);

    await user.click(screen.getByRole('button', { name: 'Clear All' }));
    expect(state.items).toEqual([]);
    expect(screen.getByText('Drag & drop files here')).toBeInTheDocument();
  });

  it('adds nothing and shows nothing when a dialog is cancelled or fails', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host source="files" />);
    dialog.open.mockResolvedValueOnce(null).mockResolvedValueOnce([]).mockRejectedValueOnce('dialog broke');
    for (let i = 0; i < 3; i++) await user.click(screen.getByRole('button', { name: 'Browse Files' }));
    expect(state.items).toEqual([]);
    expect(fakeShell.callsOf('get_path_info')).toHaveLength(0);
    expect(console.error).toHaveBeenCalledWith('Error picking files/folders:', 'dialog broke');
  });

  it('adds a picked folder, with "--" when its size cannot be read', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host source="folder" />);
    dialog.open.mockResolvedValueOnce('/home/me/Photos').mockResolvedValueOnce('/home/me/Locked');
    fakeShell.respond('get_path_info', (args) =>
      args?.path === '/home/me/Photos' ? { is_dir: true, size: 1048576 } : null,
    );
    await user.click(screen.getByRole('button', { name: 'Browse Folder' }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: '+ Add Folders' }));
    await waitFor(() => expect(rows()).toEqual(['Photos | /home/me | 1 MB', 'Locked | /home/me | --']));
    expect(dialog.open).toHaveBeenCalledWith({
      directory: true,
      multiple: false,
      title: 'Select Folder for Duplicate Scan',
    });
    expect(state.items.every((item) => item.isFolder)).toBe(true);
  });

  it('reads the sizes again when the screen is shown again', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host source="folder" />);
    dialog.open.mockResolvedValueOnce('/home/me/Photos').mockResolvedValueOnce('/home/me/Gone');
    const sizes = new Map<string, number>([
      ['/home/me/Photos', 154 * 1024 * 1024],
      ['/home/me/Gone', 2048],
    ]);
    fakeShell.respond('get_path_info', (args) => {
      const size = sizes.get(String(args?.path));
      return size === undefined ? null : { is_dir: true, size };
    });
    await user.click(screen.getByRole('button', { name: 'Browse Folder' }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: '+ Add Folders' }));
    await waitFor(() => expect(rows()).toEqual(['Photos | /home/me | 154 MB', 'Gone | /home/me | 2 KB']));

    act(() => setScreenShown(false));
    sizes.set('/home/me/Photos', 0.7 * 1024 * 1024);
    sizes.delete('/home/me/Gone');
    act(() => setScreenShown(true));
    await waitFor(() => expect(rows()).toEqual(['Photos | /home/me | 716.8 KB', 'Gone | /home/me | --']));
    expect(fakeShell.callsOf('get_path_info').map((call) => call.args?.path)).toEqual(
      expect.arrayContaining(['/home/me/Photos', '/home/me/Gone']),
    );
  });

  it('"Change Source" empties the list but keeps the scan strategy', async () => {
    const user = userEvent.setup({ delay: null });
    render(<Host source="folder" />);
    await user.click(screen.getByRole('radio', { name: 'Current Only' }));
    dialog.open.mockResolvedValueOnce('/f');
    fakeShell.respond('get_path_info', () => ({ is_dir: true, size: 0 }));
    await user.click(screen.getByRole('button', { name: 'Browse Folder' }));
    await waitFor(() => expect(state.items).toHaveLength(1));

    await user.click(screen.getByRole('button', { name: 'Change Source' }));
    expect(state.items).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'Scan Folder' }));
    expect(screen.getByText('Drag & drop folders here')).toBeInTheDocument();
    expect(screen.getByRole('radio', { name: 'Current Only' })).toHaveAttribute('aria-checked', 'true');
    expect(state.depth).toBe('top');
  });
});

const DRIVES: DriveInfo[] = [
  { id: 'home_dir', name: 'User Base Directory', mount_point: '/home/me', is_removable: false, total_space: 0 },
  { id: 'drive_0', name: 'Data', mount_point: '/mnt/data', is_removable: true, total_space: 1024 ** 4 * 1.5 },
];

describe('ImportScreen system source', () => {
  it('lists the drives in order with their sizes and preselects the first', async () => {
    const user = userEvent.setup({ delay: null });
    fakeShell.respond('get_system_drives', () => DRIVES);
    render(<Host />);
    await user.click(screen.getByRole('button', { name: 'System Analysis' }));
    await waitFor(() => expect(screen.getAllByRole('option')).toHaveLength(2));
    expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual([
      'User Base Directory  - /home/me',
      'Data (1.5 TB) - /mnt/data',
    ]);
    expect(screen.getByRole('combobox', { name: 'Target Drive Selection' })).toHaveValue('/home/me');
    expect(state.systemOption).toBe('/home/me');
    expect(screen.getByText('Only files within /home/me will be scanned recursively.')).toBeInTheDocument();

    await user.selectOptions(screen.getByRole('combobox'), '/mnt/data');
    expect(state.systemOption).toBe('/mnt/data');
    expect(screen.getByText('Targeting Directory: /mnt/data')).toBeInTheDocument();
  });

  it('keeps a drive chosen on an earlier visit and asks for the drives again on each visit', async () => {
    fakeShell.respond('get_system_drives', () => DRIVES);
    const view = render(<Host source="system" systemOption="/mnt/data" />);
    await waitFor(() => expect(screen.getAllByRole('option')).toHaveLength(2));
    expect(state.systemOption).toBe('/mnt/data');
    view.unmount();
    render(<Host source="system" systemOption="/mnt/data" />);
    await waitFor(() => expect(fakeShell.callsOf('get_system_drives')).toHaveLength(2));
  });

  it('leaves the list empty and no drive chosen when the query fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeShell.respond('get_system_drives', () => Promise.reject('no mounts'));
    render(<Host source="system" />);
    await waitFor(() => expect(error).toHaveBeenCalledWith('Failed to load drives:', 'no mounts'));
    expect(screen.queryAllByRole('option')).toHaveLength(0);
    expect(state.systemOption).toBeNull();
  });
});
