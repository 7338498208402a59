import { useCallback, useEffect, useRef, useState } from 'react';
import {
  invokeCommandWithId,
  listenEvent,
  type BackendEvents,
  type EventName,
  type UnlistenFn,
} from '../shared/backend';
import { extensionsForCategories, type FileTypes } from '../shared/categories';
import type { ScanDepth, ScanType, SelectionMode } from '../shared/imported-item';
import { skippedItemsOf, type DuplicateGroup, type SkippedItem } from '../shared/scan-records';

export const SCAN_ERROR_MESSAGE = 'An error occurred during scanning. See console.';
const FLUSH_INTERVAL_MS = 500;

// One scan command and everything that follows it. A run owns its pending
// groups, timer and subscriptions, so an abandoned run can never touch the
// state of the run that replaced it.
interface ScanRun {
  pending: DuplicateGroup[];
  // Ids of the groups handed to the list so far, kept along so a flush
  // never walks the whole list.
  shownIds: Set<string>;
  // Id of this run's scan_duplicates call; null until it is sent. Events of
  // any other call (an abandoned scan still running in the backend) carry
  // another id and are ignored.
  callId: number | null;
  timer: ReturnType<typeof setInterval> | null;
  unlisteners: UnlistenFn[];
  released: boolean;
}

function newRun(): ScanRun {
  return { pending: [], shownIds: new Set(), callId: null, timer: null, unlisteners: [], released: false };
}

function releaseRun(run: ScanRun): void {
  run.released = true;
  if (run.timer !== null) clearInterval(run.timer);
  run.timer = null;
  for (const unlisten of run.unlisteners.splice(0)) unlisten();
}

// The groups whose id is not among `shownIds` yet, in arrival order; their
// ids join `shownIds`.
export function takeNewGroups(shownIds: Set<string>, arrived: readonly DuplicateGroup[]): DuplicateGroup[] {
  const added: DuplicateGroup[] = [];
  for (const group of arrived) {
    if (shownIds.has(group.id)) continue;
    shownIds.add(group.id);
    added.push(group);
  }
  return added;
}

export function useDuplicateScan(fileTypes: FileTypes) {
  const [isScanning, setIsScanning] = useState(false);
  const [scanProgress, setScanProgress] = useState(0);
  const [duplicateGroups, setDuplicateGroups] = useState<DuplicateGroup[]>([]);
  const [skippedItems, setSkippedItems] = useState<SkippedItem[]>([]);
  const currentRun = useRef<ScanRun | null>(null);
  // Read when a scan starts, so startScan keeps its identity while the ticks change.
  const fileTypesRef = useRef(fileTypes);
  useEffect(() => {
    fileTypesRef.current = fileTypes;
  }, [fileTypes]);

  const abandonCurrentRun = useCallback(() => {
    const run = currentRun.current;
    currentRun.current = null;
    if (run) releaseRun(run);
  }, []);

  useEffect(() => abandonCurrentRun, [abandonCurrentRun]);

  const startScan = useCallback(
    async (
      paths: string[],
      scanType: ScanType,
      scanDepth: ScanDepth,
      selectionMode: SelectionMode,
      onError: (message: string) => void,
    ) => {
      abandonCurrentRun();
      const run = newRun();
      currentRun.current = run;
      const isCurrent = () => currentRun.current === run;
      setIsScanning(true);
      setScanProgress(0);
      setDuplicateGroups([]);
      setSkippedItems([]);

      run.timer = setInterval(() => {
        if (run.pending.length === 0 || !isCurrent()) return;
        const added = takeNewGroups(run.shownIds, run.pending);
        run.pending = [];
        if (added.length > 0) setDuplicateGroups((shown) => [...shown, ...added]);
      }, FLUSH_INTERVAL_MS);

      const subscribe = async <E extends EventName>(event: E, handler: (payload: BackendEvents[E]) => void) => {
        const unlisten = await listenEvent(event, (message) => {
          if (run.released || run.callId === null || message.callId !== run.callId) return;
          handler(message.payload);
        });
        // A run stopped while this subscription was being set up must not keep it.
        if (run.released) unlisten();
        else run.unlisteners.push(unlisten);
      };

      try {
        await subscribe('scan-progress', (payload) => setScanProgress(payload.progress));
        await subscribe('duplicates-batch', (payload) => {
          run.pending.push(...payload);
        });
        // Nobody watches a run stopped before its command went out; the
        // backend scan cannot be stopped once sent, so do not start it.
        if (!isCurrent()) return;
        const allowedExtensions = selectionMode === 'custom' ? extensionsForCategories(fileTypesRef.current) : [];
        const call = invokeCommandWithId('scan_duplicates', {
          paths,
          scanType,
          scanDepth,
          allowedExtensions,
        });
        run.callId = call.callId;
        const result = await call.result;
        if (isCurrent()) {
          releaseRun(run);
          setDuplicateGroups(result?.groups ?? []);
          setSkippedItems(skippedItemsOf(result));
        }
      } catch (error) {
        console.error('Scan error:', error);
        // An abandoned run fails in silence, as it would succeed.
        if (isCurrent()) onError(SCAN_ERROR_MESSAGE);
      } finally {
        releaseRun(run);
        if (isCurrent()) {
          currentRun.current = null;
          run.pending = [];
          setIsScanning(false);
        }
      }
    },
    [abandonCurrentRun],
  );

  const stopScan = useCallback(() => {
    abandonCurrentRun();
    setIsScanning(false);
    setScanProgress(100);
  }, [abandonCurrentRun]);

  const resetScan = useCallback(() => {
    abandonCurrentRun();
    setIsScanning(false);
    setScanProgress(0);
    setDuplicateGroups([]);
    setSkippedItems([]);
  }, [abandonCurrentRun]);

  return {
    isScanning,
    scanProgress,
    duplicateGroups,
    skippedItems,
    setDuplicateGroups,
    startScan,
    stopScan,
    resetScan,
  };
}

export type DuplicateScan = ReturnType<typeof useDuplicateScan>;
