import { act, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLayoutEffect, useState, useSyncExternalStore } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { CommandName } from '../shared/backend';
import { formatFileSize } from '../shared/format-file-size';
import type { DuplicateGroup, RefusalCode } from '../shared/scan-records';
import { MarkStore, markedBytes } from '../shared/selection';
import { ITEMS_PER_CLOCK_CHECK } from '../shared/sliced-work';
import { FIRST_LISTED, smartMarks } from '../selection/smart-select';
import { useAutomaticMarking } from '../selection/use-automatic-marking';
import { dialog, fakeShell, fs } from '../test/fake-shell';
import { dupFile, dupGroup, groupOf, quickGroupOf } from '../test/duplicate-groups';
import { ActionOutcomeLine } from '../actions/action-outcome-line';
import { ActionProgressOverlay } from '../actions/action-progress-overlay';
import { ChosenActionDialog } from '../actions/confirm-action-dialog';
import { RemoveSelectedMenu } from '../actions/remove-selected-menu';
import type { ActionOutcome } from '../actions/action-outcome';
import { useActionChoice } from '../actions/use-action-choice';
import { useActionOverlay } from '../actions/use-action-overlay';
import { useFileAction } from '../actions/use-file-action';
import { Slot, useSlot } from '../shared/slot';

const DEFAULT_DESTINATION = '/home/tester/Desktop/Duplicate Files';
const p = (group: string, name: string) => `/data/${group}/${name}`;

// The results half of the window as the root wires it: list, selection with
// its automatic marking, footer message, and the file-action controls.
let setMarks: (marks: Set<string>) => void = () => {};
// What each render showed: the list and its marks, as the outputs read.
let renders: { groups: string; marks: string }[] = [];
const listText = (groups: readonly DuplicateGroup[]) =>
  groups.map((g) => `${g.id}:${g.files.map((f) => f.name).join(',')}`).join(' ');

interface WiringOptions {
  results: Slot<DuplicateGroup[]>;
  marks: MarkStore;
  outcome: Slot<ActionOutcome | null>;
  destination: string;
  setDestination: (folder: string) => void;
  showMessage: (text: string) => void;
  sliceMs?: number;
}

// The action hooks wired to one another as the window wires them.
function useWiredActions({
  results,
  marks,
  outcome,
  destination,
  setDestination,
  showMessage,
  sliceMs,
}: WiringOptions) {
  const groups = useSlot(results);
  const marking = useAutomaticMarking(false, groups, marks.replace, sliceMs);
  const overlay = useActionOverlay(outcome);
  const choice = useActionChoice({ groups, marks, marksPending: marking.pending, setDestination });
  const confirm = useFileAction({
    overlay,
    choice,
    results,
    marks,
    destination,
    marksOf: marking.marksOf,
    marksPending: marking.pending,
    showMessage,
    onPutAway: () => {},
  });
  return { groups, marking, overlay, choice, confirm };
}

function Harness({ groups: initial }: { groups: DuplicateGroup[] }) {
  const [results] = useState(() => new Slot(initial));
  const [marks] = useState(() => new MarkStore());
  const [outcomeSlot] = useState(() => new Slot<ActionOutcome | null>(null));
  useSyncExternalStore(marks.subscribe, marks.getVersion);
  const outcome = useSlot(outcomeSlot);
  const [message, setMessage] = useState('earlier message');
  const [destination, setDestination] = useState(DEFAULT_DESTINATION);
  useLayoutEffect(() => {
    setMarks = marks.replace;
  }, [marks]);
  const { groups, overlay, choice, confirm } = useWiredActions({
    results,
    marks,
    outcome: outcomeSlot,
    destination,
    setDestination,
    showMessage: setMessage,
  });
  const selected = marks.files;
  renders.push({ groups: listText(groups), marks: [...selected].join(' ') });
  return (
    <>
      <output data-testid="groups">{listText(groups)}</output>
      <output data-testid="marks">{[...selected].join(' ')}</output>
      <output data-testid="message">{message}</output>
      <output data-testid="failures">
        {(outcome?.failures ?? []).map((f) => `${f.path}: ${f.reason}`).join('; ')}
      </output>
      <RemoveSelectedMenu
        disabled={selected.size === 0}
        open={choice.menuOpen}
        onToggle={choice.toggleMenu}
        onClose={choice.closeMenu}
        onChoose={choice.choose}
        binName="Trash"
      />
      <ChosenActionDialog
        choice={choice}
        onConfirm={() => void confirm()}
        fileCount={selected.size}
        totalSize={formatFileSize(markedBytes(groups, selected))}
        targetPath={destination}
        binName="Trash"
      />
      <ActionOutcomeLine outcome={outcome} />
      <ActionProgressOverlay
        isOpen={overlay.running}
        progressData={overlay.progress}
        onCancel={() => void overlay.cancel()}
      />
    </>
  );
}

async function openConfirmation(groups: DuplicateGroup[], marks: string[], entry: string) {
  const user = userEvent.setup();
  renders = [];
  render(<Harness groups={groups} />);
  act(() => setMarks(new Set(marks)));
  await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
  await user.click(screen.getByRole('menuitem', { name: entry }));
  return { user, confirm: screen.getByRole('dialog') };
}

// Confirms, ticking first the box that accepts losing whole groups when it is shown.
async function runAction(groups: DuplicateGroup[], marks: string[], entry: string) {
  const { user, confirm } = await openConfirmation(groups, marks, entry);
  const acceptLoss = within(confirm).queryByRole('checkbox', { name: /^Remove every copy/ });
  if (acceptLoss) await user.click(acceptLoss);
  await user.click(within(confirm).getByRole('button', { name: /^Yes/ }));
  return user;
}

// A file as the action sends it, from a builder file of size 1024: for a
// removal, with the copies its group keeps (content compared by the scan).
const sent = (path: string) => ({ path, size: 1024 });
const sentKeeping = (path: string, ...kept: string[]) => ({
  ...sent(path),
  keptCopies: kept.map(sent),
  compareContent: false,
});

const text = (testId: string) => screen.getByTestId(testId).textContent;

describe('file actions', () => {
  it.each<{
    case: string;
    marks: string[];
    successful: string[];
    failed: string[];
    groups: string;
    marksAfter: string;
    message: string;
    request: object;
  }>([
    {
      case: 'both copies removed: the group goes, the other is marked again',
      marks: [p('1', 'B'), p('1', 'C')],
      successful: [p('1', 'B'), p('1', 'C')],
      failed: [],
      groups: '2:D,E',
      marksAfter: p('2', 'E'),
      message: '',
      request: { files: [sentKeeping(p('1', 'B'), p('1', 'A')), sentKeeping(p('1', 'C'), p('1', 'A'))] },
    },
    {
      case: 'one copy failed: it stays, marked again',
      marks: [p('1', 'B'), p('1', 'C')],
      successful: [p('1', 'B')],
      failed: [p('1', 'C')],
      groups: '1:A,C 2:D,E',
      marksAfter: `${p('1', 'C')} ${p('2', 'E')}`,
      message: 'Failed to process 1 file(s). They might be in use by another program.',
      request: { files: [sentKeeping(p('1', 'B'), p('1', 'A')), sentKeeping(p('1', 'C'), p('1', 'A'))] },
    },
    {
      case: 'the kept copy C stays unmarked when A went and B failed',
      marks: [p('1', 'A'), p('1', 'B')],
      successful: [p('1', 'A'), '/never/sent'],
      failed: [p('1', 'B')],
      groups: '1:B,C 2:D,E',
      marksAfter: `${p('1', 'C')} ${p('2', 'E')}`,
      message: 'Failed to process 1 file(s). They might be in use by another program.',
      request: { files: [sentKeeping(p('1', 'A'), p('1', 'C')), sentKeeping(p('1', 'B'), p('1', 'C'))] },
    },
    {
      case: 'no group left: the selection only loses the processed files',
      marks: [p('1', 'B'), p('1', 'C'), p('2', 'D'), p('2', 'E')],
      successful: [p('1', 'B'), p('1', 'C'), p('2', 'E')],
      failed: [p('2', 'D')],
      groups: '',
      marksAfter: p('2', 'D'),
      message: 'Failed to process 1 file(s). They might be in use by another program.',
      // Group 2 keeps no copy: its files go as they are, with the tick's consent.
      request: {
        files: [
          sentKeeping(p('1', 'B'), p('1', 'A')),
          sentKeeping(p('1', 'C'), p('1', 'A')),
          sent(p('2', 'D')),
          sent(p('2', 'E')),
        ],
        loseEveryCopy: true,
      },
    },
  ])('$case', async ({ marks, successful, failed, groups, marksAfter, message, request }) => {
    fakeShell.respond('delete_files', () => ({
      successful,
      failed: failed.map((path) => [path, 'Failed to move to trash: busy']),
    }));
    await runAction([groupOf('1', 'A', 'B', 'C'), groupOf('2', 'D', 'E')], marks, 'Move to Trash');
    await waitFor(() => expect(text('groups')).toBe(groups));
    expect(fakeShell.callsOf('delete_files')[0]?.args).toStrictEqual(request);
    expect(text('marks')).toBe(marksAfter);
    expect(text('message')).toBe(message);
    expect(screen.queryByRole('dialog')).toBeNull();
    // The list and its marks changed in one update: no render showed the new
    // list with other marks.
    expect([...new Set(renders.filter((shown) => shown.groups === groups).map((shown) => shown.marks))]).toEqual([
      marksAfter,
    ]);
  });

  it.each([
    {
      entry: 'Replace with Hard Links',
      mode: 'hardlink',
      line: 'Replaced 1 copy with hard links, freed 4 KB; 1 failed',
    },
    { entry: 'Replace with Clones', mode: 'clone', line: 'Replaced 1 copy with clones, freed 4 KB; 1 failed' },
  ])('$entry: the replaced files leave the list as removed ones do', async ({ entry, mode, line }) => {
    fakeShell.respond('link_files', () => ({
      successful: [p('1', 'B')],
      failed: [[p('1', 'C'), 'not linked: its content differs from the copy you keep']],
      freed: 4096,
      failed_codes: ['link_content_differs'],
    }));
    await runAction([groupOf('1', 'A', 'B', 'C'), groupOf('2', 'D', 'E')], [p('1', 'B'), p('1', 'C')], entry);
    await waitFor(() => expect(text('groups')).toBe('1:A,C 2:D,E'));
    expect(fakeShell.callsOf('link_files')[0]?.args).toStrictEqual({
      files: [sentKeeping(p('1', 'B'), p('1', 'A')), sentKeeping(p('1', 'C'), p('1', 'A'))],
      mode,
    });
    expect(screen.getByRole('status', { name: 'Last action' })).toHaveTextContent(line);
    expect(text('message')).toBe('Failed to process 1 file(s): see Details above for why.');
  });

  it('sends the marked paths in list order whatever order they were ticked in', async () => {
    fakeShell.respond('permanently_delete_files', () => ({ successful: [], failed: [] }));
    await runAction(
      [groupOf('1', 'A', 'B', 'C'), groupOf('2', 'D', 'E')],
      [p('2', 'E'), p('1', 'C'), p('1', 'A')],
      'Permanently Delete',
    );
    await waitFor(() => expect(fakeShell.callsOf('permanently_delete_files')).toHaveLength(1));
    expect(fakeShell.callsOf('permanently_delete_files')[0]?.args?.files).toEqual([
      sentKeeping(p('1', 'A'), p('1', 'B')),
      sentKeeping(p('1', 'C'), p('1', 'B')),
      sentKeeping(p('2', 'E'), p('2', 'D')),
    ]);
  });

  it('creates a missing destination with its parents before moving, and takes a picked folder', async () => {
    const order: string[] = [];
    fakeShell.respond('get_path_info', () => null);
    fs.mkdir.mockImplementation(async (path) => {
      order.push(`mkdir ${path}`);
    });
    fakeShell.respond('move_files_to_folder', (args) => {
      order.push(`move ${String(args?.targetDir)}`);
      return { successful: (args?.files as { path: string }[]).map((file) => file.path), failed: [] };
    });
    dialog.open.mockResolvedValueOnce(null).mockResolvedValueOnce('/media/backup/new');
    const user = userEvent.setup();
    render(<Harness groups={[groupOf('1', 'A', 'B')]} />);
    await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
    await user.click(screen.getByRole('menuitem', { name: 'Move to Folder...' }));
    const confirm = screen.getByRole('dialog');
    expect(within(confirm).getByText(DEFAULT_DESTINATION)).toBeInTheDocument();
    await user.click(within(confirm).getByRole('button', { name: 'Change Folder' }));
    expect(within(confirm).getByText(DEFAULT_DESTINATION)).toBeInTheDocument();
    await user.click(within(confirm).getByRole('button', { name: 'Change Folder' }));
    expect(dialog.open).toHaveBeenCalledWith({ directory: true, multiple: false, title: 'Select Destination Folder' });
    await waitFor(() => expect(within(confirm).getByText('/media/backup/new')).toBeInTheDocument());
    await user.click(within(confirm).getByRole('button', { name: 'Yes, Move' }));
    await waitFor(() => expect(text('groups')).toBe(''));
    expect(fakeShell.callsOf('get_path_info')[0]?.args).toEqual({ path: '/media/backup/new' });
    expect(fs.mkdir).toHaveBeenCalledWith('/media/backup/new', { recursive: true });
    expect(order).toEqual(['mkdir /media/backup/new', 'move /media/backup/new']);
  });

  it('says what a cancelled trash did until the next action, and lists why each failure failed', async () => {
    const marks = [p('1', 'B'), p('1', 'C'), p('2', 'E')];
    fakeShell.respond('delete_files', () => ({
      successful: [p('1', 'B')],
      failed: [[p('1', 'C'), 'changed since the scan']],
      trashed: [[p('1', 'B'), { path: '/trash/files/B', device: 1, inode: 2 }]],
    }));
    const user = await runAction([groupOf('1', 'A', 'B', 'C'), groupOf('2', 'D', 'E')], marks, 'Move to Trash');
    const line = await screen.findByRole('status', { name: 'Last action' });
    expect(line).toHaveTextContent('Moved 1 file to the Trash; 1 failed; cancelled after 2 of 3');
    await user.click(within(line).getByRole('button', { name: 'Details' }));
    const details = screen.getByRole('dialog', { name: 'Details' });
    expect(within(details).getByRole('listitem')).toHaveTextContent(`${p('1', 'C')}changed since the scan`);
    await user.click(within(details).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    // The next action replaces the line; with nothing failed there are no details.
    fakeShell.respond('permanently_delete_files', (args) => ({
      successful: (args?.files as { path: string }[]).map((file) => file.path),
      failed: [],
    }));
    await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
    await user.click(screen.getByRole('menuitem', { name: 'Permanently Delete' }));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Yes, Delete' }));
    await waitFor(() =>
      expect(screen.getByRole('status', { name: 'Last action' })).toHaveTextContent('Deleted 2 files permanently'),
    );
    expect(screen.queryByRole('button', { name: 'Details' })).toBeNull();
  });

  it.each<{ tick: boolean; args: object }>([
    { tick: false, args: { targetDir: DEFAULT_DESTINATION } },
    { tick: true, args: { targetDir: DEFAULT_DESTINATION, keepStructure: true } },
  ])('a move with "Keep folder structure" ticked: $tick', async ({ tick, args }) => {
    fakeShell.respond('get_path_info', () => ({ is_dir: true }));
    fakeShell.respond('move_files_to_folder', () => ({
      successful: [p('1', 'B')],
      failed: [],
      renamed: [[p('1', 'B'), 'B (2)']],
    }));
    const { user, confirm } = await openConfirmation([groupOf('1', 'A', 'B')], [p('1', 'B')], 'Move to Folder...');
    const keep = within(confirm).getByRole('checkbox', { name: 'Keep folder structure' });
    expect(keep).not.toBeChecked();
    if (tick) await user.click(keep);
    await user.click(within(confirm).getByRole('button', { name: 'Yes, Move' }));
    await waitFor(() => expect(fakeShell.callsOf('move_files_to_folder')).toHaveLength(1));
    // Without the tick the request is the flat move's, key for key.
    expect(fakeShell.callsOf('move_files_to_folder')[0]?.args).toEqual({
      files: [sent(p('1', 'B'))],
      ...args,
    });
    expect(await screen.findByRole('status', { name: 'Last action' })).toHaveTextContent(
      "Moved 1 file to 'Duplicate Files' (1 renamed)",
    );
  });

  it.each<{ mode: string; entry: string; command: CommandName; message: string }>([
    { mode: 'trash', entry: 'Move to Trash', command: 'delete_files', message: 'Failed to delete selected files.' },
    {
      mode: 'move',
      entry: 'Move to Folder...',
      command: 'move_files_to_folder',
      message: 'Failed to move selected files.',
    },
  ])('keeps list and marks when the $mode call fails', async ({ entry, command, message }) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeShell.respond('get_path_info', () => ({ is_dir: true }));
    fakeShell.respond(command, () => Promise.reject('worker gone'));
    await runAction([groupOf('1', 'A', 'B')], [p('1', 'A'), p('1', 'B')], entry);
    await waitFor(() => expect(text('message')).toBe(message));
    expect(console.error).toHaveBeenCalledWith('Error performing file action:', 'worker gone');
    expect(text('groups')).toBe('1:A,B');
    expect(text('marks')).toBe(`${p('1', 'A')} ${p('1', 'B')}`);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows the overlay before the command goes out, follows the events, and holds a Cancel until the answer', async () => {
    let overlayWhenSent = false;
    fakeShell.respond('delete_files', () => {
      overlayWhenSent = screen.queryByRole('dialog', { name: 'Starting...' }) !== null;
      return new Promise(() => {});
    });
    const user = await runAction([groupOf('1', 'A', 'B')], [p('1', 'B')], 'Move to Trash');
    await waitFor(() => expect(fakeShell.callsOf('delete_files')).toHaveLength(1));
    expect(overlayWhenSent).toBe(true);
    const overlay = () => screen.getByRole('dialog', { name: /\.\.\.$/ });
    expect(within(overlay()).getByText('Preparing...')).toBeInTheDocument();
    const { callId } = fakeShell.callsOf('delete_files')[0]!;
    const progress = (value: number, action: string) =>
      fakeShell.emit('action-progress', { progress: value, current_file: p('1', 'B'), action }, callId);

    act(() => progress(33.3, 'Verifying contents...'));
    expect(overlay()).toHaveAccessibleName('Verifying contents...');
    act(() => progress(66.7, 'Moving to Trash...'));
    expect(within(overlay()).getByText('66% Complete')).toBeInTheDocument();
    expect(within(overlay()).getByRole('progressbar').firstElementChild).toHaveStyle({ width: '66.7%' });
    expect(within(overlay()).getByText(p('1', 'B'))).toBeInTheDocument();

    await user.click(within(overlay()).getByRole('button', { name: 'Cancel' }));
    expect(fakeShell.callsOf('cancel_action')).toHaveLength(1);
    // Later events of the file being finished keep the cancel shown.
    act(() => progress(100, 'Moving to Trash...'));
    expect(within(overlay()).getByText('Cancelling…')).toBeInTheDocument();
    expect(within(overlay()).getByRole('button', { name: 'Cancel' })).toBeDisabled();

    await act(async () => fakeShell.pendingCalls('delete_files')[0]?.resolve({ successful: [], failed: [] }));
    expect(screen.queryByRole('dialog')).toBeNull();

    // The next action starts afresh.
    await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
    await user.click(screen.getByRole('menuitem', { name: 'Move to Trash' }));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Yes, Move' }));
    expect(within(overlay()).getByText('Please wait...')).toBeInTheDocument();
    expect(within(overlay()).getByRole('button', { name: 'Cancel' })).toBeEnabled();
  });

  it('holds a Cancel pressed before the action started and sends it again on its first progress event', async () => {
    // The move asks first whether its destination is there; the Cancel
    // comes while it waits, before the move's command has cleared the flag.
    const user = await runAction([groupOf('1', 'A', 'B')], [p('1', 'B')], 'Move to Folder...');
    await waitFor(() => expect(fakeShell.pendingCalls('get_path_info')).toHaveLength(1));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    expect(fakeShell.callsOf('cancel_action')).toHaveLength(1);
    await act(async () => fakeShell.pendingCalls('get_path_info')[0]?.resolve({ is_dir: true, size: 0 }));
    const [move] = fakeShell.callsOf('move_files_to_folder');
    expect(move).toBeDefined();

    // Another call's events are not this action's: no resend, nothing shown.
    const event = (action: string) => ({ progress: 50, current_file: p('1', 'B'), action });
    act(() => fakeShell.emit('action-progress', event('Someone else...'), move!.callId + 100));
    act(() => fakeShell.emit('action-progress', event('Nobody...'), null));
    expect(fakeShell.callsOf('cancel_action')).toHaveLength(1);
    expect(screen.queryByRole('dialog', { name: 'Someone else...' })).toBeNull();

    act(() => fakeShell.emit('action-progress', event('Moving...'), move!.callId));
    expect(fakeShell.callsOf('cancel_action')).toHaveLength(2);
    act(() => fakeShell.emit('action-progress', event('Moving...'), move!.callId));
    expect(fakeShell.callsOf('cancel_action')).toHaveLength(2);
    expect(within(screen.getByRole('dialog')).getByText('Cancelling…')).toBeInTheDocument();
  });

  it('sends a Cancel pressed after the first progress event once only', async () => {
    fakeShell.respond('delete_files', () => new Promise(() => {}));
    const user = await runAction([groupOf('1', 'A', 'B')], [p('1', 'B')], 'Move to Trash');
    await waitFor(() => expect(fakeShell.callsOf('delete_files')).toHaveLength(1));
    const { callId } = fakeShell.callsOf('delete_files')[0]!;
    const event = { progress: 10, current_file: p('1', 'B'), action: 'Moving to Trash...' };
    act(() => fakeShell.emit('action-progress', event, callId));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    act(() => fakeShell.emit('action-progress', event, callId));
    expect(fakeShell.callsOf('cancel_action')).toHaveLength(1);
  });

  // The message follows the code, whatever the words say.
  it.each<{ reason: string; code: RefusalCode; message: string }>([
    ...(
      [
        ['changed since the scan', 'changed_since_scan'],
        ['changed since the scan; left as /data/1/.twinsweep-C', 'changed_since_scan'],
        ['changed during the move', 'changed_during_move'],
        ['not removed: the copy you keep is gone or changed', 'kept_copy_gone'],
        ['not removed: no copy of it would be kept', 'no_kept_copy'],
        ['not a regular file', 'not_a_file'],
        ['not removed: its content differs from the copy you keep', 'content_differs'],
        ['worded some other way', 'changed_since_scan'],
      ] as const
    ).map(([reason, code]) => ({ reason, code, message: 'Failed to process 1 file(s): see Details above for why.' })),
    ...(
      [
        ['Failed to move to trash: busy', 'failed'],
        ['changed since the scan', 'failed'],
      ] as const
    ).map(([reason, code]) => ({
      reason,
      code,
      message: 'Failed to process 1 file(s). They might be in use by another program.',
    })),
  ])('keeps a file failed with "$reason" ($code) listed, marked and reported', async ({ reason, code, message }) => {
    const group = quickGroupOf('1', 'quick', 'A', 'B', 'C');
    fakeShell.respond('delete_files', () => ({
      successful: [p('1', 'B')],
      failed: [[p('1', 'C'), reason]],
      failed_codes: [code],
    }));
    await runAction([group], [p('1', 'B'), p('1', 'C')], 'Move to Trash');
    await waitFor(() => expect(text('groups')).toBe('1:A,C'));
    expect(text('marks')).toBe(p('1', 'C'));
    expect(text('failures')).toBe(`${p('1', 'C')}: ${reason}`);
    expect(text('message')).toBe(message);
  });

  it.each<{ entry: string; marks: string[]; warning: string | null }>([
    {
      entry: 'Move to Trash',
      marks: [p('1', 'A'), p('1', 'B'), p('1', 'C'), p('2', 'E')],
      warning: '1 group would lose every copy',
    },
    {
      entry: 'Permanently Delete',
      marks: [p('1', 'A'), p('1', 'B'), p('1', 'C'), p('2', 'D'), p('2', 'E'), p('3', 'F'), p('3', 'G')],
      warning: '3 groups would lose every copy',
    },
    { entry: 'Permanently Delete', marks: [p('1', 'B'), p('2', 'E')], warning: null },
    // A move keeps every copy, in the destination.
    { entry: 'Move to Folder...', marks: [p('1', 'A'), p('1', 'B'), p('1', 'C')], warning: null },
  ])('asks for a tick when $entry would empty groups: $warning', async ({ entry, marks, warning }) => {
    fakeShell.respond('get_path_info', () => ({ is_dir: true }));
    const groups = [groupOf('1', 'A', 'B', 'C'), groupOf('2', 'D', 'E'), groupOf('3', 'F', 'G')];
    const { user, confirm } = await openConfirmation(groups, marks, entry);
    const yes = within(confirm).getByRole('button', { name: /^Yes/ });
    if (warning === null) {
      expect(within(confirm).queryByRole('checkbox', { name: /^Remove every copy/ })).toBeNull();
      expect(yes).toBeEnabled();
      return;
    }
    expect(within(confirm).getByText(warning)).toBeInTheDocument();
    expect(yes).toBeDisabled();
    await user.click(yes);
    expect(fakeShell.calls.filter((call) => call.command.endsWith('_files'))).toEqual([]);
    expect(screen.getByRole('dialog')).toBe(confirm);

    const tick = within(confirm).getByRole('checkbox', { name: /^Remove every copy/ });
    await user.click(tick);
    await user.click(tick);
    expect(yes).toBeDisabled();
    await user.click(tick);
    await user.click(yes);
    const actionCalls = () => fakeShell.calls.filter((call) => call.command.endsWith('_files'));
    await waitFor(() => expect(actionCalls()).toHaveLength(1));
    // The tick goes with the request: without it the backend keeps every copy.
    expect(actionCalls()[0]?.args?.loseEveryCopy).toBe(true);
  });

  it('lists the groups that would lose every copy and keeps the first copy of each on request', async () => {
    fakeShell.respond('delete_files', () => ({ successful: [], failed: [] }));
    const spread = dupGroup('3', [dupFile('/photos/x.jpg'), dupFile('/backup/x.jpg'), dupFile('/old/x.jpg')]);
    const groups = [groupOf('1', 'A', 'B', 'C'), groupOf('2', 'D', 'E'), spread];
    const marks = [p('1', 'A'), p('1', 'B'), p('1', 'C'), p('2', 'E'), '/photos/x.jpg', '/backup/x.jpg', '/old/x.jpg'];
    const { user, confirm } = await openConfirmation(groups, marks, 'Move to Trash');
    expect(within(confirm).getByText('2 groups would lose every copy')).toBeInTheDocument();
    const listed = within(confirm).getByRole('list', { name: 'Groups that would lose every copy' });
    expect(
      within(listed)
        .getAllByRole('listitem')
        .map((item) => item.textContent),
    ).toEqual(['A/data/1', 'x.jpg/photos and 2 other folders']);
    expect(within(listed).getAllByRole('listitem')[1]).toHaveAttribute(
      'title',
      '/photos/x.jpg\n/backup/x.jpg\n/old/x.jpg',
    );
    await user.click(within(confirm).getByRole('checkbox', { name: /^Remove every copy/ }));
    await user.click(within(confirm).getByRole('button', { name: 'Keep the first copy of each' }));

    // The warning and its consent go; the marks keep one copy of each group.
    expect(text('marks')).toBe(`${p('1', 'B')} ${p('1', 'C')} ${p('2', 'E')} /backup/x.jpg /old/x.jpg`);
    expect(within(confirm).queryByText(/would lose every copy/)).toBeNull();
    expect(within(confirm).queryByRole('checkbox')).toBeNull();
    expect(within(confirm).getByRole('button', { name: 'No, Cancel' })).toHaveFocus();
    expect(within(confirm).getByText('Move 5 files (5 KB) to your system Trash.')).toBeInTheDocument();
    await user.click(within(confirm).getByRole('button', { name: 'Yes, Move' }));
    await waitFor(() => expect(fakeShell.callsOf('delete_files')).toHaveLength(1));
    const request = fakeShell.callsOf('delete_files')[0]?.args;
    expect(request).not.toHaveProperty('loseEveryCopy');
    expect(
      (request?.files as { path: string; keptCopies: { path: string }[] }[]).map((file) => [
        file.path,
        file.keptCopies.map((kept) => kept.path),
      ]),
    ).toEqual([
      [p('1', 'B'), [p('1', 'A')]],
      [p('1', 'C'), [p('1', 'A')]],
      [p('2', 'E'), [p('2', 'D')]],
      ['/backup/x.jpg', ['/photos/x.jpg']],
      ['/old/x.jpg', ['/photos/x.jpg']],
    ]);
  });

  it('asks again for the tick each time the confirmation opens', async () => {
    const { user, confirm } = await openConfirmation(
      [groupOf('1', 'A', 'B')],
      [p('1', 'A'), p('1', 'B')],
      'Move to Trash',
    );
    await user.click(within(confirm).getByRole('checkbox', { name: /^Remove every copy/ }));
    await user.click(within(confirm).getByRole('button', { name: 'No, Cancel' }));
    await user.click(screen.getByRole('button', { name: /Remove Selected/ }));
    await user.click(screen.getByRole('menuitem', { name: 'Move to Trash' }));
    expect(within(screen.getByRole('dialog')).getByRole('checkbox', { name: /^Remove every copy/ })).not.toBeChecked();
    expect(within(screen.getByRole('dialog')).getByRole('button', { name: 'Yes, Move' })).toBeDisabled();
  });

  it.each<{ opening: string; keys: string }>([
    { opening: 'a click', keys: '' },
    { opening: 'Enter', keys: '{Enter}' },
    { opening: 'Space', keys: ' ' },
    { opening: 'Down', keys: '{ArrowDown}' },
  ])('opens the menu by $opening on the trash entry, so Enter asks to move to the Trash', async ({ keys }) => {
    const user = userEvent.setup();
    render(<Harness groups={[groupOf('1', 'A', 'B')]} />);
    act(() => setMarks(new Set([p('1', 'B')])));
    const button = screen.getByRole('button', { name: /Remove Selected/ });
    if (keys === '') await user.click(button);
    else {
      button.focus();
      await user.keyboard(keys);
    }
    const entries = within(screen.getByRole('menu')).getAllByRole('menuitem');
    expect(entries.map((entry) => entry.textContent)).toEqual([
      'Permanently Delete',
      'Move to Trash',
      'Move to Folder...',
      'Replace with Hard Links',
      'Replace with Clones',
    ]);
    expect(entries[1]).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(screen.getByRole('dialog', { name: 'Move to Trash?' })).toBeInTheDocument();
  });

  it('keeps "Remove Selected" disabled while nothing is marked', async () => {
    render(<Harness groups={[groupOf('1', 'A', 'B')]} />);
    act(() => setMarks(new Set()));
    expect(screen.getByRole('button', { name: /Remove Selected/ })).toBeDisabled();
  });
});

// Slices with no time at all: a long list is marked over many tasks.
describe('file actions while the marks are worked out', () => {
  it('start on no marks until the new ones are complete', async () => {
    const groups = Array.from({ length: 20 * ITEMS_PER_CLOCK_CHECK }, (_, index) => groupOf(String(index), 'A', 'B'));
    const store = new MarkStore();
    store.replace(new Set([p('0', 'A')]));
    fakeShell.respond('delete_files', () => ({ successful: [], failed: [] }));
    const results = new Slot(groups);
    const outcome = new Slot<ActionOutcome | null>(null);
    const { result } = renderHook(() =>
      useWiredActions({
        results,
        marks: store,
        outcome,
        destination: '/dest',
        setDestination: () => {},
        showMessage: () => {},
        sliceMs: 0,
      }),
    );
    expect(result.current.marking.pending).toBe(true);
    act(() => result.current.choice.choose('trash'));
    expect(result.current.choice.confirmOpen).toBe(false);
    await act(() => result.current.confirm());
    expect(fakeShell.callsOf('delete_files')).toHaveLength(0);

    await waitFor(() => expect(result.current.marking.pending).toBe(false));
    expect(store.files).toEqual(smartMarks(groups, FIRST_LISTED));
    expect(store.bytesIn(groups)).toBe(markedBytes(groups, store.files));
    act(() => result.current.choice.choose('trash'));
    expect(result.current.choice.confirmOpen).toBe(true);
  });
});

describe('an action whose window started over', () => {
  it('leaves the new run alone when its answer comes', async () => {
    const groups = [groupOf('1', 'A', 'B')];
    const results = new Slot(groups);
    const marks = new MarkStore();
    const showMessage = vi.fn();
    const { result, unmount } = renderHook(() =>
      useWiredActions({
        results,
        marks,
        outcome: new Slot<ActionOutcome | null>(null),
        destination: '/dest',
        setDestination: () => {},
        showMessage,
      }),
    );
    await waitFor(() => expect(marks.has(p('1', 'B'))).toBe(true));
    act(() => void result.current.confirm());
    await waitFor(() => expect(fakeShell.pendingCalls('delete_files')).toHaveLength(1));
    unmount();
    await act(async () =>
      fakeShell.pendingCalls('delete_files')[0]?.resolve({ successful: [p('1', 'B')], failed: [] }),
    );
    expect(results.get()).toBe(groups);
    expect(marks.has(p('1', 'B'))).toBe(true);
    expect(showMessage).not.toHaveBeenCalled();
  });
});
