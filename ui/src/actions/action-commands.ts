import { fs } from '@shell';
import { invokeCommand } from '../shared/backend';
import type { ActionResult } from '../shared/scan-records';
import { ACTION_COMMANDS, isLink, type ActionMode, type ActionRequest } from './file-actions';
import type { ActionOverlay } from './use-action-overlay';

// Where a move puts the files.
export interface MoveTarget {
  folder: string;
  // Each file goes below the folder along its own folder path.
  keepStructure: boolean;
}

type Send = ActionOverlay['send'];
// To the trash, or deleted for good.
function sendRemoval(send: Send, mode: 'trash' | 'permanent', request: ActionRequest): Promise<ActionResult | null> {
  return send(ACTION_COMMANDS[mode], request);
}

// Into the destination, which is made first when it is not there.
async function sendMove(send: Send, request: ActionRequest, target: MoveTarget): Promise<ActionResult | null> {
  const existing = await invokeCommand('get_path_info', { path: target.folder });
  if (existing === null || existing === undefined) await fs.mkdir(target.folder, { recursive: true });
  // The key goes only when ticked, so a flat move asks as it always did.
  const layout = target.keepStructure ? { keepStructure: true } : {};
  return send(ACTION_COMMANDS.move, { ...request, targetDir: target.folder, ...layout });
}

// Each marked copy becomes a hard link to a kept copy, or a clone of it.
function sendLink(send: Send, mode: 'hardlink' | 'clone', request: ActionRequest): Promise<ActionResult | null> {
  return send(ACTION_COMMANDS[mode], { ...request, mode });
}

// Sends the command of the chosen action for the request the list built.
export function sendAction(
  send: Send,
  mode: ActionMode,
  request: ActionRequest,
  target: MoveTarget,
): Promise<ActionResult | null> {
  if (mode === 'move') return sendMove(send, request, target);
  if (isLink(mode)) return sendLink(send, mode, request);
  return sendRemoval(send, mode, request);
}

// The footer's text when the command itself failed.
export function actionFailedMessage(mode: ActionMode): string {
  const verb = mode === 'move' ? 'move' : isLink(mode) ? 'replace' : 'delete';
  return `Failed to ${verb} selected files.`;
}

// The file ids of the paths an answer names as handled.
export function handledIds(paths: readonly string[] | undefined, idByPath: ReadonlyMap<string, string>): Set<string> {
  const ids = new Set<string>();
  for (const path of paths ?? []) {
    const id = idByPath.get(path);
    if (id !== undefined) ids.add(id);
  }
  return ids;
}
