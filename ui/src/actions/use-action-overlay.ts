import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { BackendCall, invokeCommand, type ArgsParameter, type CommandAnswer } from '../shared/backend';
import type { ActionProgress } from '../shared/scan-records';
import type { Slot } from '../shared/slot';
import type { ActionOutcome } from './action-outcome';

export interface ActionProgressRecord extends ActionProgress {
  cancelling?: boolean;
}

// The commands that act on files and report through "action-progress".
export type ActionCommand =
  'delete_files' | 'permanently_delete_files' | 'move_files_to_folder' | 'link_files' | 'restore_files';

const STARTING: ActionProgress = { progress: 0, current_file: 'Preparing...', action: 'Starting...' };
// Longest wait for a frame before the work starts anyway (a hidden window
// may never draw one).
const PAINT_WAIT_MS = 100;

// Resolves once the browser has drawn what is in the page now.
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}

async function sendCancel(): Promise<void> {
  try {
    await invokeCommand('cancel_action');
  } catch (error) {
    console.error('Failed to cancel action', error);
  }
}

// One action from its overlay going up to its answer. The backend's cancel
// flag is one for all actions and each action clears it as it starts, so a
// Cancel pressed before then would be lost: it is held here and sent again
// on the first progress event of this action's own call, which comes only
// after the flag was cleared.
interface ActionRun {
  call: BackendCall;
  cancelAsked: boolean;
  started: boolean;
}

// The overlay of the actions on files (removals, moves, links, restores):
// it goes up before any other work of an action, shows the progress of that
// action's command only, and gives way to the outcome line.
export function useActionOverlay(outcome: Slot<ActionOutcome | null>) {
  const [running, setRunning] = useState(false);
  const [progress, setProgress] = useState<ActionProgress | null>(null);
  // Kept apart from the progress record, which every event replaces: once
  // asked, the cancel stands until the command returns.
  const [cancelling, setCancelling] = useState(false);
  const current = useRef<ActionRun | null>(null);

  useEffect(
    () => () => {
      current.current?.call.release();
      current.current = null;
    },
    [],
  );

  // Drawn before a request for a long list is built and sent. `alongside`
  // changes what goes with the overlay in the same frame.
  const begin = useCallback(
    async (alongside?: () => void) => {
      current.current?.call.release();
      current.current = { call: new BackendCall(), cancelAsked: false, started: false };
      flushSync(() => {
        alongside?.();
        outcome.set(null);
        setCancelling(false);
        setProgress(STARTING);
        setRunning(true);
      });
      await afterNextPaint();
    },
    [outcome],
  );

  // Sends the action's command, listening to its progress first. Answers
  // null when the overlay went meanwhile (the window started over): the
  // answer then belongs to a run that is no more.
  const send = useCallback(
    async <N extends ActionCommand>(name: N, ...args: ArgsParameter<N>): Promise<CommandAnswer<N> | null> => {
      const run = current.current;
      if (run === null) throw new Error(`${name}: no action overlay is up`);
      await run.call.listen('action-progress', (payload) => {
        if (!run.started) {
          run.started = true;
          if (run.cancelAsked) void sendCancel();
        }
        setProgress(payload);
      });
      const stillShown = () => current.current === run;
      let answer;
      try {
        answer = await run.call.send(name, ...args);
      } catch (error) {
        if (!stillShown()) return null;
        throw error;
      }
      return stillShown() ? (answer as CommandAnswer<N>) : null;
    },
    [],
  );

  // The overlay goes, and the outcome line tells what happened.
  const end = useCallback(
    (shown: ActionOutcome | null) => {
      current.current?.call.release();
      current.current = null;
      setRunning(false);
      outcome.set(shown);
    },
    [outcome],
  );

  const cancel = useCallback(async () => {
    setCancelling(true);
    const run = current.current;
    if (run !== null && !run.started) run.cancelAsked = true;
    await sendCancel();
  }, []);

  const shownProgress = useMemo<ActionProgressRecord | null>(
    () => (progress ? { ...progress, cancelling } : null),
    [progress, cancelling],
  );

  return { running, progress: shownProgress, begin, send, end, cancel };
}

export type ActionOverlay = ReturnType<typeof useActionOverlay>;
