import { invoke, listen } from '@shell';
import { scanProgress as progress } from './duplicate-groups';
import { fakeShell } from './fake-shell';

describe('fake shell', () => {
  it('answers through responders and pending calls, and delivers events', async () => {
    fakeShell.respond('get_home_dir', () => '/home/x');
    await expect(invoke('get_home_dir')).resolves.toBe('/home/x');

    const later = invoke('get_path_info', { path: '/a' });
    const [pending] = fakeShell.pendingCalls('get_path_info');
    expect(pending?.args).toEqual({ path: '/a' });
    pending?.reject('boom');
    await expect(later).rejects.toBe('boom');

    const seen: unknown[] = [];
    const unlisten = await listen('scan-progress', (event) => seen.push(event.payload));
    fakeShell.emit('scan-progress', progress(1));
    unlisten();
    fakeShell.emit('scan-progress', progress(2));
    expect(seen).toEqual([progress(1)]);
  });
});
