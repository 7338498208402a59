import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { allCategoriesTicked, extensionsForCategories } from '../shared/categories';
import { fakeShell, type RecordedCall } from '../test/fake-shell';
import { groupOf, scanProgress } from '../test/duplicate-groups';
import type { SelectionMode } from '../shared/imported-item';
import type { DuplicateGroup } from '../shared/scan-records';
import { Slot } from '../shared/slot';
import { finishInSlices, ITEMS_PER_CLOCK_CHECK } from '../shared/sliced-work';
import { finalGroupsWork, SCAN_ERROR_MESSAGE, useDuplicateScan } from './use-duplicate-scan';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
});
afterEach(() => vi.useRealTimers());

function renderScan() {
  const fileTypes = { ...allCategoriesTicked(), image: false };
  const results = new Slot<DuplicateGroup[]>([]);
  return { hook: renderHook(() => useDuplicateScan(fileTypes, results)), fileTypes };
}

type Hook = ReturnType<typeof renderScan>['hook'];

async function start(hook: Hook, onError = vi.fn(), mode: SelectionMode = 'all'): Promise<RecordedCall> {
  await act(async () => {
    void hook.result.current.startScan(['/data', '/more'], 'deep', 'top', mode, onError);
  });
  const call = fakeShell.pendingCalls('scan_duplicates').at(-1);
  if (!call) throw new Error('scan_duplicates was not sent');
  return call;
}

async function tick() {
  await act(async () => {
    vi.advanceTimersByTime(500);
  });
}

const shownIds = (hook: Hook) => hook.result.current.duplicateGroups.map((group) => group.id);

describe('useDuplicateScan', () => {
  it('sends the request and shows streamed groups once per tick, each id once, then the final list', async () => {
    const { hook } = renderScan();
    const call = await start(hook);
    expect(call.args).toEqual({
      paths: ['/data', '/more'],
      scanType: 'deep',
      scanDepth: 'top',
      allowedExtensions: [],
      omitStreamed: true,
    });
    expect(hook.result.current.isScanning).toBe(true);

    act(() => {
      fakeShell.emit('scan-progress', scanProgress(42.5, { current_file: 'a' }), call.callId);
      fakeShell.emit('duplicates-batch', [groupOf('1', 'a', 'b')], call.callId);
      fakeShell.emit('duplicates-batch', [groupOf('2', 'c', 'd'), groupOf('1', 'a', 'b')], call.callId);
    });
    expect(shownIds(hook)).toEqual([]);
    expect(hook.result.current.scanProgress).toBe(42.5);
    await tick();
    expect(shownIds(hook)).toEqual(['1', '2']);

    act(() => fakeShell.emit('duplicates-batch', [groupOf('2', 'c', 'd'), groupOf('3', 'e', 'f')], call.callId));
    await tick();
    expect(shownIds(hook)).toEqual(['1', '2', '3']);

    act(() => fakeShell.emit('duplicates-batch', [groupOf('4', 'g', 'h')], call.callId));
    await act(async () =>
      call.resolve({
        groups: [groupOf('3', 'e', 'f'), groupOf('1', 'a', 'b')],
        skipped_files: ['/x'],
        skipped_items: [{ path: '/x', reason: 'permission denied' }],
      }),
    );
    expect(shownIds(hook)).toEqual(['3', '1']);
    expect(hook.result.current.skippedItems).toEqual([{ path: '/x', reason: 'permission denied' }]);
    expect(hook.result.current.isScanning).toBe(false);
    expect(fakeShell.listenerCount('scan-progress') + fakeShell.listenerCount('duplicates-batch')).toBe(0);
    await tick();
    expect(shownIds(hook)).toEqual(['3', '1']);
  });

  it('builds the final list from the streamed groups in the order the answer names', async () => {
    const { hook } = renderScan();
    const call = await start(hook);
    const streamed = Array.from({ length: 25 }, (_, i) => groupOf(String(i + 1), `a${i}`, `b${i}`));
    act(() => {
      for (let i = 0; i < streamed.length; i += 10)
        fakeShell.emit('duplicates-batch', streamed.slice(i, i + 10), call.callId);
    });
    await tick();
    // The last batch arrives after the last tick, with a repeated id whose
    // second copy is not the one listed.
    act(() =>
      fakeShell.emit('duplicates-batch', [groupOf('26', 'y', 'z'), groupOf('3', 'other', 'copy')], call.callId),
    );
    const unsent = groupOf('27', 'u', 'v');
    const order = ['26', '27', ...streamed.map((group) => group.id).reverse()];
    await act(async () => call.resolve({ groups: [unsent], skipped_files: [], skipped_items: [], group_order: order }));
    const shown = hook.result.current.duplicateGroups;
    expect(shownIds(hook)).toEqual(order);
    expect(shown[1]).toBe(unsent);
    expect(shown.at(-3)).toBe(streamed[2]);
    expect(shown.at(-1)).toBe(streamed[0]);
  });

  it('reports an answer naming a group never received and keeps what was shown', async () => {
    const { hook } = renderScan();
    const onError = vi.fn();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const call = await start(hook, onError);
    act(() => fakeShell.emit('duplicates-batch', [groupOf('1', 'a', 'b')], call.callId));
    await tick();
    await act(async () => call.resolve({ groups: [], group_order: ['2', '1'] }));
    expect(onError).toHaveBeenCalledWith(SCAN_ERROR_MESSAGE);
    expect(shownIds(hook)).toEqual(['1']);
    expect(hook.result.current.isScanning).toBe(false);
  });

  it('sends the extensions of the ticked categories in custom mode', async () => {
    const { hook, fileTypes } = renderScan();
    const call = await start(hook, vi.fn(), 'custom');
    expect(call.args?.allowedExtensions).toEqual(extensionsForCategories(fileTypes));
    expect(call.args?.allowedExtensions).not.toContain('png');
  });

  it('ends a scan that found nothing with an empty list and no message', async () => {
    const { hook } = renderScan();
    const onError = vi.fn();
    const call = await start(hook, onError);
    await act(async () => call.resolve({}));
    expect(hook.result.current.duplicateGroups).toEqual([]);
    expect(hook.result.current.skippedItems).toEqual([]);
    expect(hook.result.current.isScanning).toBe(false);
    expect(onError).not.toHaveBeenCalled();
  });

  it('ignores events of other calls', async () => {
    const { hook } = renderScan();
    const call = await start(hook);
    act(() => {
      fakeShell.emit('scan-progress', scanProgress(80), call.callId + 100);
      fakeShell.emit('duplicates-batch', [groupOf('1', 'a', 'b')], null);
    });
    await tick();
    expect(shownIds(hook)).toEqual([]);
    expect(hook.result.current.scanProgress).toBe(0);
  });

  it('keeps every group that arrived on Cancel, says the list is incomplete, and ignores the late result', async () => {
    const { hook } = renderScan();
    const onError = vi.fn();
    const call = await start(hook, onError);
    act(() => fakeShell.emit('duplicates-batch', [groupOf('1', 'a', 'b')], call.callId));
    await tick();
    act(() => fakeShell.emit('duplicates-batch', [groupOf('2', 'c', 'd')], call.callId));

    expect(hook.result.current.scanStopped).toBe(false);
    act(() => hook.result.current.stopScan());
    expect(hook.result.current.isScanning).toBe(false);
    expect(hook.result.current.scanProgress).toBe(100);
    expect(hook.result.current.scanStopped).toBe(true);
    expect(fakeShell.listenerCount('duplicates-batch')).toBe(0);
    // The group still waiting for its tick is shown at once.
    expect(shownIds(hook)).toEqual(['1', '2']);
    await tick();
    expect(shownIds(hook)).toEqual(['1', '2']);

    await act(async () => call.resolve({ groups: [groupOf('9', 'x', 'y')], skipped_files: ['/z'] }));
    expect(shownIds(hook)).toEqual(['1', '2']);
    expect(hook.result.current.skippedItems).toEqual([]);
    expect(hook.result.current.scanProgress).toBe(100);

    await start(hook);
    expect(hook.result.current.scanStopped).toBe(false);
  });

  it('sends the filters after the existing keys, and follows the progress figures', async () => {
    const { hook } = renderScan();
    await act(async () => {
      void hook.result.current.startScan(['/data'], 'deep', 'all', 'all', vi.fn(), { minSize: 1024, skipHidden: true });
    });
    const call = fakeShell.pendingCalls('scan_duplicates').at(-1)!;
    expect(JSON.stringify(call.args)).toBe(
      '{"paths":["/data"],"scanType":"deep","scanDepth":"all","allowedExtensions":[],"minSize":1024,"skipHidden":true,"omitStreamed":true}',
    );
    expect(hook.result.current.scanFigures).toBeNull();
    act(() =>
      fakeShell.emit(
        'scan-progress',
        {
          progress: 50,
          current_file: 'a',
          files_found: 1200,
          bytes_to_hash: 4096,
          bytes_hashed: 1024,
          files_to_open: 4,
          files_opened: 1,
          seconds_left: 12,
        },
        call.callId,
      ),
    );
    expect(hook.result.current.scanFigures).toEqual({
      filesFound: 1200,
      bytesToHash: 4096,
      bytesHashed: 1024,
      secondsLeft: 12,
    });
  });

  it('keeps an abandoned run out of the run that replaced it', async () => {
    const { hook } = renderScan();
    const old = await start(hook);
    act(() => hook.result.current.resetScan());
    const fresh = await start(hook);

    act(() => {
      fakeShell.emit('duplicates-batch', [groupOf('1', 'old', 'old2')], old.callId);
      fakeShell.emit('duplicates-batch', [groupOf('1', 'new', 'new2')], fresh.callId);
    });
    await act(async () => old.resolve({ groups: [groupOf('5', 'o', 'p')], skipped_files: [] }));
    expect(hook.result.current.isScanning).toBe(true);
    await tick();
    expect(hook.result.current.duplicateGroups.map((group) => group.group_name)).toEqual(['new']);
    expect(fakeShell.listenerCount('duplicates-batch')).toBe(1);

    act(() => fakeShell.emit('duplicates-batch', [groupOf('2', 'q', 'r')], fresh.callId));
    await tick();
    expect(shownIds(hook)).toEqual(['1', '2']);
  });

  it('keeps the late failure of an abandoned run out of the footer of the next', async () => {
    const { hook } = renderScan();
    const oldError = vi.fn();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const old = await start(hook, oldError);
    act(() => hook.result.current.stopScan());
    const freshError = vi.fn();
    const fresh = await start(hook, freshError);
    await act(async () => old.reject('worker died'));
    expect(oldError).not.toHaveBeenCalled();
    expect(freshError).not.toHaveBeenCalled();
    expect(hook.result.current.isScanning).toBe(true);
    await act(async () => fresh.resolve({ groups: [groupOf('1', 'a', 'b')] }));
    expect(shownIds(hook)).toEqual(['1']);
  });

  it('reports a failed scan in the footer and keeps what was shown', async () => {
    const { hook } = renderScan();
    const onError = vi.fn();
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const call = await start(hook, onError);
    act(() => fakeShell.emit('duplicates-batch', [groupOf('1', 'a', 'b')], call.callId));
    await tick();
    await act(async () => call.reject('worker died'));
    expect(onError).toHaveBeenCalledWith(SCAN_ERROR_MESSAGE);
    expect(consoleError).toHaveBeenCalledWith('Scan error:', 'worker died');
    expect(shownIds(hook)).toEqual(['1']);
    expect(hook.result.current.isScanning).toBe(false);
    expect(fakeShell.listenerCount('scan-progress')).toBe(0);
  });
});

describe('the final list of a long scan', () => {
  const streamed = Array.from({ length: 1000 }, (_, index) => groupOf(String(index), 'a', 'b'));
  const received = new Map(streamed.map((group) => [group.id, group]));
  const order = streamed.map((group) => group.id).reverse();

  it('comes out the same when built a slice at a time', () => {
    const answer = { groups: [groupOf('x', 'p', 'q')], group_order: ['x', ...order] };
    const work = finalGroupsWork(answer, received);
    let slices = 1;
    while (!work.run(() => false)) slices += 1;
    expect(slices).toBe(Math.ceil(1001 / ITEMS_PER_CLOCK_CHECK));
    expect(work.groups).toEqual([answer.groups[0], ...order.map((id) => received.get(id))]);
  });

  it('fails as a whole, through the slices, when a named group never came', async () => {
    const answer = { groups: [], group_order: [...order, 'missing'] };
    await expect(finishInSlices(finalGroupsWork(answer, received), 0)).rejects.toThrow(
      'group missing of the answer was never received',
    );
  });
});
