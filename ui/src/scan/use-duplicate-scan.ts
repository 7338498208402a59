import { useCallback, useEffect, useRef, useState } from 'react';
import { BackendCall } from '../shared/backend';
import { extensionsForCategories, type FileTypes } from '../shared/categories';
import type { ScanDepth, ScanType, SelectionMode } from '../shared/imported-item';
import type { ScanFilterArgs } from '../shared/scan-filters';
import { useSlot, type Slot } from '../shared/slot';
import { skippedItemsOf, type DuplicateGroup, type ScanResult, type SkippedItem } from '../shared/scan-records';
import {
  finishInSlices,
  ITEMS_PER_CLOCK_CHECK,
  sliceAllowance,
  SLICE_MS,
  type SlicedWork,
} from '../shared/sliced-work';
import { scanFiguresOf, type ScanFigures } from './scan-figures';

export const SCAN_ERROR_MESSAGE = 'An error occurred during scanning. See console.';
const FLUSH_INTERVAL_MS = 500;

// One scan command and everything that follows it. A run owns its pending
// groups, timer and subscriptions, so an abandoned run can never touch the
// state of the run that replaced it.
interface ScanRun {
  // Groups received and not listed yet, each id once.
  pending: DuplicateGroup[];
  // Every group received in a batch, by id (the first copy of an id): the
  // final list is built from these, as the answer leaves them out.
  received: Map<string, DuplicateGroup>;
  // This run's scan_duplicates call: events of any other call (an abandoned
  // scan still running in the backend) are ignored.
  call: BackendCall;
  timer: ReturnType<typeof setInterval> | null;
}

function newRun(): ScanRun {
  return { pending: [], received: new Map(), call: new BackendCall(), timer: null };
}

function releaseRun(run: ScanRun): void {
  run.call.release();
  if (run.timer !== null) clearInterval(run.timer);
  run.timer = null;
}

// The answer's groups in its final order, built a few groups at a time: an
// answer that left out the groups sent in batches names them in
// `group_order` and they are taken from `received`. A group named and found
// nowhere fails the whole list.
export function finalGroupsWork(
  result: ScanResult | null,
  received: ReadonlyMap<string, DuplicateGroup>,
): SlicedWork & { readonly groups: DuplicateGroup[] } {
  const answered = result?.groups ?? [];
  const order = result?.group_order;
  if (!Array.isArray(order)) return { groups: answered, run: () => true };
  const inAnswer = new Map(answered.map((group) => [group.id, group]));
  const groups: DuplicateGroup[] = [];
  return {
    groups,
    run(more) {
      while (groups.length < order.length) {
        const end = Math.min(order.length, groups.length + ITEMS_PER_CLOCK_CHECK);
        for (let index = groups.length; index < end; index += 1) {
          const id = order[index]!;
          const group = inAnswer.get(id) ?? received.get(id);
          if (group === undefined) throw new Error(`group ${id} of the answer was never received`);
          groups.push(group);
        }
        if (groups.length < order.length && !more()) return false;
      }
      return true;
    },
  };
}

// `results` holds the list: the groups streamed in, then the final list.
export function useDuplicateScan(fileTypes: FileTypes, results: Slot<DuplicateGroup[]>) {
  const [isScanning, setIsScanning] = useState(false);
  const [scanProgress, setScanProgress] = useState(0);
  const duplicateGroups = useSlot(results);
  const setDuplicateGroups = results.set;
  const [skippedItems, setSkippedItems] = useState<SkippedItem[]>([]);
  const [scanFigures, setScanFigures] = useState<ScanFigures | null>(null);
  // The user stopped the scan: the list holds what had arrived by then.
  const [scanStopped, setScanStopped] = useState(false);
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
      filters: ScanFilterArgs = {},
    ) => {
      abandonCurrentRun();
      const run = newRun();
      currentRun.current = run;
      const isCurrent = () => currentRun.current === run;
      setIsScanning(true);
      setScanProgress(0);
      setDuplicateGroups([]);
      setSkippedItems([]);
      setScanFigures(null);
      setScanStopped(false);

      run.timer = setInterval(() => {
        if (run.pending.length === 0 || !isCurrent()) return;
        const added = run.pending;
        run.pending = [];
        setDuplicateGroups((shown) => shown.concat(added));
      }, FLUSH_INTERVAL_MS);

      try {
        await run.call.listen('scan-progress', (payload) => {
          setScanProgress(payload.progress);
          setScanFigures(scanFiguresOf(payload));
        });
        await run.call.listen('duplicates-batch', (payload) => {
          for (const group of payload) {
            if (run.received.has(group.id)) continue;
            run.received.set(group.id, group);
            run.pending.push(group);
          }
        });
        // Nobody watches a run stopped before its command went out; the
        // backend scan cannot be stopped once sent, so do not start it.
        if (!isCurrent()) return;
        const allowedExtensions = selectionMode === 'custom' ? extensionsForCategories(fileTypesRef.current) : [];
        const result = await run.call.send('scan_duplicates', {
          paths,
          scanType,
          scanDepth,
          allowedExtensions,
          ...filters,
          omitStreamed: true,
        });
        if (isCurrent()) {
          releaseRun(run);
          // A long list is put in order in slices; the list on screen
          // changes once, when all of it is ready.
          const list = finalGroupsWork(result, run.received);
          if (!list.run(sliceAllowance(SLICE_MS))) await finishInSlices(list);
          if (isCurrent()) {
            setDuplicateGroups(list.groups);
            setSkippedItems(skippedItemsOf(result));
          }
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
    [abandonCurrentRun, setDuplicateGroups],
  );

  const stopScan = useCallback(() => {
    // Groups that arrived but wait for the next tick are results too.
    const run = currentRun.current;
    const arrived = run ? run.pending : [];
    abandonCurrentRun();
    if (arrived.length > 0) setDuplicateGroups((shown) => shown.concat(arrived));
    setIsScanning(false);
    setScanProgress(100);
    if (run) setScanStopped(true);
  }, [abandonCurrentRun, setDuplicateGroups]);

  const resetScan = useCallback(() => {
    abandonCurrentRun();
    setIsScanning(false);
    setScanProgress(0);
    setDuplicateGroups([]);
    setSkippedItems([]);
    setScanFigures(null);
    setScanStopped(false);
  }, [abandonCurrentRun, setDuplicateGroups]);

  return {
    isScanning,
    scanProgress,
    duplicateGroups,
    skippedItems,
    scanFigures,
    scanStopped,
    setDuplicateGroups,
    startScan,
    stopScan,
    resetScan,
  };
}

export type DuplicateScan = ReturnType<typeof useDuplicateScan>;
