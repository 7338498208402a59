import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { vi } from 'vitest';
import { dialog, fakeShell, fakeWindow, FAKE_DESKTOP, path } from '../test/fake-shell';
import { PRODUCT_PAGE_URL } from '../shared/settings';
import { App } from './app';
import { MESSAGES } from './screen-flow';

const nextButton = () => screen.getByRole('button', { name: 'Next →' });
const backButton = () => screen.getByRole('button', { name: '← Back' });
const heading = () => screen.getAllByRole('heading')[0]?.textContent;
const scanCalls = () => fakeShell.callsOf('scan_duplicates').map((call) => call.args);
const footerMessage = () => screen.queryByRole('alert')?.textContent ?? '';

async function pickFiles(user: UserEvent, paths: string[]) {
  const before = screen.queryAllByRole('listitem').length;
  dialog.open.mockResolvedValueOnce(paths);
  await user.click(screen.getByRole('button', { name: '+ Add Files' }));
  await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(before + paths.length));
}

function setupShell() {
  fakeShell.respond('get_path_info', (args) => {
    const path = String(args?.path);
    if (path.includes('unreadable')) return Promise.reject('denied');
    return { is_dir: !path.includes('.'), size: 2048 };
  });
}

beforeEach(() => {
  setupShell();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('handleNext on the import screen', () => {
  it('keeps "Next →" disabled without a source or items, and explains a single file', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    expect(nextButton()).toBeDisabled();
    expect(backButton()).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Select Files' }));
    expect(nextButton()).toBeDisabled();
    await pickFiles(user, ['/d/one.txt']);
    await user.click(nextButton());
    expect(footerMessage()).toBe(MESSAGES.tooFewFiles);
    expect(heading()).toBe('Import: Select Files');

    // The message stays while the list changes, and goes when Next passes.
    await pickFiles(user, ['/d/two.txt']);
    expect(footerMessage()).toBe(MESSAGES.tooFewFiles);
    await user.click(nextButton());
    expect(footerMessage()).toBe('');
    expect(heading()).toBe('Scan Configuration');
  });

  it('lets the system source go on before its drive list has loaded', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'System Analysis' }));
    expect(nextButton()).toBeEnabled();
    await user.click(nextButton());
    expect(heading()).toBe('Scan Configuration');
  });
});

describe('screen flow', () => {
  it('starts a scan of the listed items, and Back keeps every choice for a fresh scan', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'Scan Folder' }));
    await user.click(screen.getByRole('radio', { name: 'Current Only' }));
    dialog.open.mockResolvedValueOnce('/home/me/Photos').mockResolvedValueOnce('/mnt/Backup');
    await user.click(screen.getByRole('button', { name: 'Browse Folder' }));
    await user.click(await screen.findByRole('button', { name: '+ Add Folders' }));
    await waitFor(() => expect(screen.getByText('2 Items')).toBeInTheDocument());
    await user.click(nextButton());

    await user.click(screen.getByRole('radio', { name: 'Custom' }));
    for (const name of [
      'Documents',
      'Images',
      'Videos',
      'Audio',
      'Archives',
      'Executables',
      'Emails',
      'Developer',
      'Other',
    ]) {
      await user.click(screen.getByRole('checkbox', { name }));
    }
    await user.click(screen.getByRole('radio', { name: 'Deep Content Scan' }));
    await user.click(backButton());
    expect(heading()).toBe('Import: Scan Folder');
    expect(screen.getByRole('radio', { name: 'Current Only' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getAllByRole('listitem')).toHaveLength(2);
    await user.click(nextButton());
    expect(screen.getByRole('radio', { name: 'Deep Content Scan' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('checkbox', { name: 'Databases' })).toBeChecked();
    expect(screen.getByRole('checkbox', { name: 'Images' })).not.toBeChecked();

    await user.click(screen.getByRole('button', { name: 'Start Scan' }));
    expect(screen.getByRole('region', { name: 'Duplicate Analysis' })).toBeInTheDocument();
    expect(backButton()).toBeEnabled();
    const expected = {
      paths: ['/home/me/Photos', '/mnt/Backup'],
      scanType: 'deep',
      scanDepth: 'top',
      allowedExtensions: expect.arrayContaining(['mdf', 'indexeddb']),
      omitStreamed: true,
    };
    await waitFor(() => expect(scanCalls()).toEqual([expected]));
    expect((scanCalls()[0]?.allowedExtensions as string[]).length).toBe(30);

    await user.click(backButton()); // allowed while the scan runs
    expect(heading()).toBe('Scan Configuration');
    await user.click(screen.getByRole('button', { name: 'Start Scan' }));
    await waitFor(() => expect(scanCalls()).toEqual([expected, expected]));
  });

  it('sends a system scan to the chosen drive, always recursive', async () => {
    const user = userEvent.setup({ delay: null });
    fakeShell.respond('get_system_drives', () => [
      { id: 'drive_0', name: 'Data', mount_point: '/mnt/data', is_removable: false, total_space: 10 },
    ]);
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'Scan Folder' }));
    await user.click(screen.getByRole('radio', { name: 'Current Only' }));
    await user.click(screen.getByRole('button', { name: 'Change Source' }));
    await user.click(screen.getByRole('button', { name: 'System Analysis' }));
    await waitFor(() => expect(screen.getByRole('combobox')).toHaveValue('/mnt/data'));
    await user.click(nextButton());
    await user.click(screen.getByRole('button', { name: 'Start Scan' }));
    await waitFor(() =>
      expect(scanCalls()).toEqual([
        { paths: ['/mnt/data'], scanType: 'quick', scanDepth: 'all', allowedExtensions: [], omitStreamed: true },
      ]),
    );
  });

  it('returns to the import screen when no drive could be chosen', async () => {
    const user = userEvent.setup({ delay: null });
    fakeShell.respond('get_system_drives', () => []);
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'System Analysis' }));
    await user.click(nextButton());
    await user.click(screen.getByRole('button', { name: 'Start Scan' }));
    expect(footerMessage()).toBe(MESSAGES.noDrive);
    // However little room the footer leaves it, the whole text shows on hover.
    expect(screen.getByRole('alert')).toHaveAttribute('title', MESSAGES.noDrive);
    expect(heading()).toBe('Import: System Analysis');
    expect(scanCalls()).toEqual([]);
  });
});

describe('dropping onto the window', () => {
  it('guesses the overlay from the first path and hides it on leave', async () => {
    render(<App />);
    await waitFor(() => expect(fakeShell.dragDropHandlerCount()).toBe(1));
    act(() => fakeShell.dragDrop({ type: 'enter', paths: ['/home/me/Music', '/x/a.mp3'] }));
    expect(screen.getByRole('dialog', { name: 'Drop to Import Folder' })).toHaveTextContent(
      'Scanning directories for duplicates',
    );
    act(() => fakeShell.dragDrop({ type: 'over' }));
    act(() => fakeShell.dragDrop({ type: 'leave' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => fakeShell.dragDrop({ type: 'enter', paths: ['C:\\docs\\a.txt'] }));
    expect(screen.getByRole('dialog', { name: 'Drop to Import Files' })).toHaveTextContent(
      'Comparing individual files',
    );
    act(() => fakeShell.dragDrop({ type: 'cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('switches to the import screen from anywhere and appends the drop in order', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'Select Files' }));
    await pickFiles(user, ['/d/first.txt', '/d/second.txt']);
    await user.click(nextButton());
    await user.click(screen.getByRole('button', { name: 'Start Scan' }));
    expect(screen.getByRole('region', { name: 'Duplicate Analysis' })).toBeInTheDocument();

    await waitFor(() => expect(fakeShell.dragDropHandlerCount()).toBe(1));
    await act(async () =>
      fakeShell.dragDrop({ type: 'drop', paths: ['/home/me/Music', '/secret/unreadable.bin', '/x/a.mp3'] }),
    );
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(5));
    expect(heading()).toBe('Import: Scan Folder');
    const rows = screen.getAllByRole('listitem').map((row) => within(row).getAllByText(/./)[0]?.textContent);
    expect(rows).toEqual(['first.txt', 'second.txt', 'Music', 'unreadable.bin', 'a.mp3']);
    const sizes = screen.getAllByRole('listitem').map((row) => row.querySelector('.import-row-size')?.textContent);
    expect(sizes).toEqual(['2 KB', '2 KB', '2 KB', '--', '2 KB']);
    expect(console.error).toHaveBeenCalledWith('Failed to check item:', 'denied');
  });

  it('takes the source "files" when the first dropped path cannot be checked', async () => {
    render(<App />);
    await waitFor(() => expect(fakeShell.dragDropHandlerCount()).toBe(1));
    await act(async () => fakeShell.dragDrop({ type: 'drop', paths: ['/unreadable/Folder'] }));
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(1));
    expect(heading()).toBe('Import: Select Files');
    expect(console.error).toHaveBeenCalledWith('Failed to check dropped item:', 'denied');
    // Unknown kind: the guess from the name says folder.
    expect(screen.getByRole('listitem').querySelector('img')).toHaveAttribute('src', '/folder.svg');
  });
});

describe('folders handed to the application', () => {
  it('lists the folders as a drop would and reports what is neither folder nor file', async () => {
    render(<App />);
    await waitFor(() => expect(fakeShell.listenerCount('open-paths')).toBe(1));
    await act(async () =>
      fakeShell.emit('open-paths', {
        paths: ['/home/me/Music', '/home/me/Photos'],
        unusable: ['/dev/null', 'sftp://h/x'],
      }),
    );
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(2));
    expect(heading()).toBe('Import: Scan Folder');
    expect(footerMessage()).toBe('Not a folder or file: /dev/null, sftp://h/x');
  });

  it('changes nothing but the footer when nothing handed over can be listed', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'Select Files' }));
    await pickFiles(user, ['/d/first.txt', '/d/second.txt']);
    await user.click(nextButton());
    const before = heading();
    await waitFor(() => expect(fakeShell.listenerCount('open-paths')).toBe(1));
    await act(async () => fakeShell.emit('open-paths', { paths: [], unusable: ['/nowhere'] }));
    expect(footerMessage()).toBe('Not a folder or file: /nowhere');
    expect(heading()).toBe(before);
    await user.click(backButton());
    expect(screen.getAllByRole('listitem')).toHaveLength(2);
  });
});

describe('window', () => {
  it('places the window, raises it for two seconds and blocks the context menu', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const view = render(<App />);
      const placed = () => document.documentElement.dataset.windowPlaced !== undefined;
      expect(placed()).toBe(false);
      await waitFor(() => expect(placed()).toBe(true));
      expect(fakeWindow.setAlwaysOnTop).toHaveBeenCalledWith(true);
      expect(fakeWindow.setSize).toHaveBeenCalledWith({ width: 800, height: 600 });
      expect(fakeWindow.setMinSize).toHaveBeenLastCalledWith({ width: 800, height: 600 });
      expect(fakeWindow.setMaxSize).toHaveBeenLastCalledWith(null);
      expect(fakeWindow.setResizable).toHaveBeenCalledWith(true);
      expect(fakeWindow.center).toHaveBeenCalled();
      expect(fakeWindow.setAlwaysOnTop).not.toHaveBeenCalledWith(false);
      await act(async () => vi.advanceTimersByTime(2000));
      expect(fakeWindow.setAlwaysOnTop).toHaveBeenLastCalledWith(false);

      expect(fireEvent.contextMenu(document.body)).toBe(false);
      view.unmount();
      expect(fireEvent.contextMenu(document.body)).toBe(true);
      expect(placed()).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('carries on with the placement when a step fails', async () => {
    fakeWindow.setSize.mockRejectedValueOnce('no size');
    render(<App />);
    await waitFor(() => expect(fakeWindow.setAlwaysOnTop).toHaveBeenCalledWith(true));
    expect(fakeWindow.center).toHaveBeenCalled();
  });

  it('minimises and maximises from the title bar; "✕" asks first and "Cancel" changes nothing', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'Minimize' }));
    await user.click(screen.getByRole('button', { name: 'Maximize' }));
    expect(fakeWindow.minimize).toHaveBeenCalledTimes(1);
    expect(fakeWindow.toggleMaximize).toHaveBeenCalledTimes(1);

    await user.click(screen.getByRole('button', { name: 'Select Files' }));
    await user.click(screen.getByRole('button', { name: 'Close' }));
    const exit = screen.getByRole('dialog', { name: 'Exit Application?' });
    expect(exit).toHaveAttribute('aria-modal', 'true');
    await user.click(exit.parentElement!);
    await user.click(within(exit).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(heading()).toBe('Import: Select Files');
    expect(fakeWindow.close).not.toHaveBeenCalled();
    expect(fakeShell.callsOf('open_url')).toHaveLength(0);
  });

  it('"Close" opens the product page and closes the window even when that fails', async () => {
    const user = userEvent.setup({ delay: null });
    fakeShell.respond('open_url', () => Promise.reject('no browser'));
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'Close' }));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(fakeWindow.close).toHaveBeenCalledTimes(1));
    expect(fakeShell.callsOf('open_url').map((call) => call.args)).toEqual([{ url: PRODUCT_PAGE_URL }]);
    expect(console.error).toHaveBeenCalledWith('Failed to open URL:', 'no browser');
  });

  it('opens Help and About from the menu, which closes on choice, a click away or Escape', async () => {
    const user = userEvent.setup({ delay: null });
    render(<App />);
    const menuButton = screen.getByRole('button', { name: 'Support / Help' });
    await user.click(menuButton);
    expect(menuButton).toHaveAttribute('aria-expanded', 'true');
    await user.click(screen.getByTestId('menu-layer'));
    expect(screen.queryByRole('menu')).toBeNull();
    await user.click(menuButton);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();

    await user.click(menuButton);
    await user.click(screen.getByRole('menuitem', { name: /Documentation/ }));
    expect(screen.queryByRole('menu')).toBeNull();
    await user.click(
      within(screen.getByRole('dialog', { name: 'Help & Documentation' })).getByRole('button', { name: 'Got it' }),
    );
    await user.click(menuButton);
    await user.click(screen.getByRole('menuitem', { name: /About Us/ }));
    expect(screen.getByRole('dialog', { name: 'About Us' })).toBeInTheDocument();
  });
});

it('resolves the default move destination on the desktop', async () => {
  render(<App />);
  await waitFor(() => expect(path.join).toHaveBeenCalledWith(FAKE_DESKTOP, 'Duplicate Files'));
});

describe('a fault while drawing', () => {
  // A drive list that is no list breaks the drive panel as it draws.
  async function breakTheWindow() {
    const user = userEvent.setup({ delay: null });
    fakeShell.respond('get_system_drives', () => ({}));
    render(<App />);
    await user.click(screen.getByRole('button', { name: 'System Analysis' }));
    return { user, card: await screen.findByRole('dialog', { name: 'Something Went Wrong' }) };
  }

  it('shows a card whose "Close" closes the window through the shell', async () => {
    const { user, card } = await breakTheWindow();
    expect(within(card).getByRole('button', { name: 'Start Over' })).toHaveFocus();
    await user.click(within(card).getByRole('button', { name: 'Close' }));
    expect(fakeWindow.close).toHaveBeenCalledOnce();
  });

  it('starts over on the first screen with the choices of the run gone', async () => {
    const { user, card } = await breakTheWindow();
    fakeShell.respond('get_system_drives', () => []);
    await user.click(within(card).getByRole('button', { name: 'Start Over' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    // No source is chosen any more.
    expect(heading()).toBe('Select Import Source');
    expect(nextButton()).toBeDisabled();
  });
});
