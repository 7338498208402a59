import { describe, expect, it } from 'vitest';
import { scanProgress } from '../test/duplicate-groups';
import { fakeShell } from '../test/fake-shell';
import { invokeCommand, invokeCommandWithId, listenEvent, type ScanRequest } from './backend';

const SCAN: ScanRequest = { paths: ['/a'], scanType: 'quick', scanDepth: 'all', allowedExtensions: [] };

describe('backend commands and events', () => {
  it('sends the command with its arguments and resolves with the answer', async () => {
    fakeShell.respond('get_path_info', (args) => ({ is_dir: args?.path === '/d', size: 0 }));
    await expect(invokeCommand('get_path_info', { path: '/d' })).resolves.toEqual({ is_dir: true, size: 0 });

    // A command without arguments still sends an argument object.
    fakeShell.respond('get_system_drives', () => []);
    await invokeCommand('get_system_drives');
    expect(fakeShell.callsOf('get_system_drives').map((call) => call.args)).toEqual([{}]);
  });

  it('tells the call id of a command whose events it filters, and delivers event payloads', async () => {
    const seen: unknown[] = [];
    const unlisten = await listenEvent('scan-progress', (event) => seen.push([event.payload.progress, event.callId]));
    const call = invokeCommandWithId('scan_duplicates', SCAN);
    fakeShell.emit('scan-progress', scanProgress(40, { current_file: '/a/x' }), call.callId);
    unlisten();
    fakeShell.emit('scan-progress', scanProgress(50, { current_file: '/a/y' }), call.callId);
    expect(seen).toEqual([[40, call.callId]]);
    expect(fakeShell.pendingCalls('scan_duplicates')).toHaveLength(1);
  });

  // Compile-time only: `tsc --noEmit` fails when a wrong call type-checks.
  it('refuses wrong names and arguments at compile time', () => {
    const never = (call: () => unknown) => expect(typeof call).toBe('function');
    // @ts-expect-error a misspelt command
    never(() => invokeCommand('scan_duplicate'));
    // @ts-expect-error an argument the command needs is missing
    never(() => invokeCommand('get_system_icon', {}));
    // @ts-expect-error a command with arguments called without them
    never(() => invokeCommand('open_url'));
    // @ts-expect-error a move needs its destination
    never(() => invokeCommand('move_files_to_folder', { files: ['/a'] }));
    // @ts-expect-error a scan type the backend does not know
    never(() => invokeCommand('scan_duplicates', { ...SCAN, scanType: 'fast' }));
    // @ts-expect-error a misspelt event
    never(() => listenEvent('scan_progress', () => {}));
    // @ts-expect-error the payload of action-progress has no `groups`
    never(() => listenEvent('action-progress', (event) => event.payload.groups));
  });
});
