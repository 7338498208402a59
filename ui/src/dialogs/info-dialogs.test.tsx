import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import { fakeShell } from '../test/fake-shell';
import { BLOG_URL, HELP_CENTER_URL, SUPPORT_EMAIL, WEB_SITE_URL, withoutScheme } from '../shared/settings';
import { AboutDialog } from './about-dialog';
import { HelpDialog } from './help-dialog';

// The version CMake's project() declares: the one the product build passes in,
// and the one package.json must repeat for builds without it (as here).
const projectVersion = /project\(twinsweep VERSION (\S+)/.exec(
  readFileSync(join(import.meta.dirname, '../../../CMakeLists.txt'), 'utf8'),
)?.[1];

const opened = () => fakeShell.callsOf('open_url').map((call) => call.args?.url);

describe('AboutDialog', () => {
  it('renders nothing while closed', () => {
    render(<AboutDialog isOpen={false} onClose={() => {}} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('opens every link through open_url and closes only through its buttons', async () => {
    const user = userEvent.setup({ delay: null });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const onClose = vi.fn();
    fakeShell.respond('open_url', () => null);
    render(<AboutDialog isOpen onClose={onClose} />);
    const dialog = screen.getByRole('dialog', { name: 'About Us' });
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(projectVersion).toMatch(/^\d+\.\d+\.\d+$/);
    expect(dialog).toHaveTextContent(`Versionv${projectVersion}`);

    await user.click(screen.getByRole('link', { name: SUPPORT_EMAIL }));
    await user.click(screen.getByRole('link', { name: withoutScheme(BLOG_URL) }));
    await user.click(screen.getByRole('link', { name: WEB_SITE_URL }));
    expect(opened()).toEqual([`mailto:${SUPPORT_EMAIL}`, BLOG_URL, WEB_SITE_URL]);

    expect(within(dialog).queryByRole('alert')).toBeNull();

    fakeShell.respond('open_url', () => Promise.reject('no mail program'));
    await user.click(screen.getByRole('link', { name: SUPPORT_EMAIL }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(`Could not open ${SUPPORT_EMAIL}:`);
    fakeShell.respond('open_url', () => null);
    await user.click(screen.getByRole('link', { name: WEB_SITE_URL }));
    await waitFor(() => expect(within(dialog).queryByRole('alert')).toBeNull());

    await user.click(dialog.parentElement!); // the backdrop
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'OK' }));
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('HelpDialog', () => {
  it('keeps the dialog open, logs and says so in the dialog when the help centre cannot be opened', async () => {
    const user = userEvent.setup({ delay: null });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const onClose = vi.fn();
    fakeShell.respond('open_url', () => Promise.reject('no browser'));
    const { rerender } = render(<HelpDialog isOpen onClose={onClose} />);
    await user.click(screen.getByRole('link', { name: 'online help center' }));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Failed to open URL:', 'no browser'));
    expect(opened()).toEqual([HELP_CENTER_URL]);
    const dialog = screen.getByRole('dialog', { name: 'Help & Documentation' });
    expect(within(dialog).getByRole('alert')).toHaveTextContent(`Could not open ${HELP_CENTER_URL}`);
    expect(onClose).not.toHaveBeenCalled();

    // Opened again, the dialog starts without the old failure.
    rerender(<HelpDialog isOpen={false} onClose={onClose} />);
    rerender(<HelpDialog isOpen onClose={onClose} />);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows its fixed copy, with the footer mail link left to the page', async () => {
    const user = userEvent.setup({ delay: null });
    const onClose = vi.fn();
    render(<HelpDialog isOpen onClose={onClose} />);
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveTextContent('Selection: Use "Smart Select" to automatically keep the oldest/newest copies.');
    expect(dialog.textContent).toContain('please visit our\u00a0online help center.');
    expect(screen.getByRole('link', { name: SUPPORT_EMAIL })).toHaveAttribute('href', `mailto:${SUPPORT_EMAIL}`);
    await user.click(screen.getByRole('button', { name: 'Got it' }));
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
