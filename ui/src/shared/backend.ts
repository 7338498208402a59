// The backend's commands and events, each named once with the arguments it
// takes and the answer or payload it gives. Features call the backend only
// through invokeCommand / invokeCommandWithId / listenEvent, so a misspelt
// name or a wrong argument is a compile error instead of a failed call.
import { invokeWithId, listen, type ShellEvent, type UnlistenFn } from '@shell';
import type { IconImage } from './icon-cache';
import type { DriveInfo, PathInfo, ScanDepth, ScanType } from './imported-item';
import type {
  ActionProgress,
  ActionResult,
  DuplicateGroup,
  FileActionRequest,
  PutAwayFile,
  ScanProgress,
  ScanResult,
} from './scan-records';

export type { ShellEvent, UnlistenFn };

type NoArgs = Record<string, never>;

export interface ScanRequest {
  paths: string[];
  scanType: ScanType;
  scanDepth: ScanDepth;
  // Empty for every file type.
  allowedExtensions: string[];
  // Files smaller than this many bytes are left out.
  minSize?: number;
  // Folders not looked into, at any depth (whole paths).
  excludedPaths?: string[];
  // Leaves out files and folders whose name starts with ".".
  skipHidden?: boolean;
  // The answer leaves out the groups already sent in batches and gives
  // their order (`group_order`) instead.
  omitStreamed?: boolean;
  // Folders whose files are shown but never offered for removal (whole paths).
  protectedPaths?: string[];
}

export interface FileActionArgs {
  // A path alone asks for no checks; a request carries what the list showed.
  files: (string | FileActionRequest)[];
  // The label of the calling window, for the record only: the backend finds
  // its calling window by itself.
  window?: string;
}

export interface RemoveFilesArgs extends FileActionArgs {
  // The person accepted losing every copy of a group: only with it are files
  // that name no kept copy removed.
  loseEveryCopy?: boolean;
}

export interface MoveFilesArgs extends FileActionArgs {
  targetDir: string;
  // Each file goes below targetDir along its own folder path
  // (/a/b/x.jpg to targetDir/a/b/x.jpg) instead of into targetDir itself.
  keepStructure?: boolean;
}

export interface LinkFilesArgs extends FileActionArgs {
  // Each file becomes a hard link to a kept copy, or a clone of it.
  mode: 'hardlink' | 'clone';
}

// A small picture of an image file: a PNG, base64-encoded.
export interface Thumbnail {
  width: number;
  height: number;
  png: string;
}

interface Command<Args, Answer> {
  args: Args;
  answer: Answer;
}

export interface BackendCommands {
  scan_duplicates: Command<ScanRequest, ScanResult | null>;
  // Stops the running file action after the file at hand.
  cancel_action: Command<NoArgs, null>;
  delete_files: Command<RemoveFilesArgs, ActionResult>;
  permanently_delete_files: Command<RemoveFilesArgs, ActionResult>;
  move_files_to_folder: Command<MoveFilesArgs, ActionResult>;
  // null when nothing is at the path.
  get_path_info: Command<{ path: string }, PathInfo | null>;
  get_system_drives: Command<NoArgs, DriveInfo[]>;
  get_home_dir: Command<NoArgs, string>;
  // null when the system has no icon for the path.
  get_system_icon: Command<{ path: string }, IconImage | null>;
  open_url: Command<{ url: string }, null>;
  // Only for files of the latest scan's results; others are refused.
  open_path: Command<{ path: string }, null>;
  reveal_path: Command<{ path: string }, null>;
  // At most 256 px (size, when given, is smaller) on the longest side; null
  // for files that are not png, jpg, jpeg, gif, bmp, ico, webp or svg images.
  get_thumbnail: Command<{ path: string; size?: number }, Thumbnail | null>;
  link_files: Command<LinkFilesArgs, ActionResult>;
  // Puts back what a move or a move to the trash of this run put away (its
  // `moved` or `trashed` list), never over anything; only files that are
  // still where the action left them.
  restore_files: Command<{ items: PutAwayFile[]; window?: string }, ActionResult>;
}

export type CommandName = keyof BackendCommands;
export type CommandArgs<N extends CommandName> = BackendCommands[N]['args'];
export type CommandAnswer<N extends CommandName> = BackendCommands[N]['answer'];

// A command without arguments may be called without them.
export type ArgsParameter<N extends CommandName> =
  NoArgs extends CommandArgs<N> ? [args?: CommandArgs<N>] : [args: CommandArgs<N>];

// What a start of the application was asked to open (its command line, or
// a later start's): the folders and files, and what is neither.
export interface OpenedPaths {
  paths: string[];
  unusable: string[];
}

export interface BackendEvents {
  'scan-progress': ScanProgress;
  'duplicates-batch': DuplicateGroup[];
  'action-progress': ActionProgress;
  // Held by the shell until the page listens: a start's folders arrive
  // while the page still loads.
  'open-paths': OpenedPaths;
}

export type EventName = keyof BackendEvents;

// Runs a backend command. Resolves with its answer, rejects with its error
// text (a string).
export function invokeCommand<N extends CommandName>(name: N, ...args: ArgsParameter<N>): Promise<CommandAnswer<N>> {
  return invokeCommandWithId(name, ...args).result;
}

// Like invokeCommand, but tells the id of the call at once, so the events the
// command sends (their envelope carries it) can be told from those of others.
export function invokeCommandWithId<N extends CommandName>(
  name: N,
  ...args: ArgsParameter<N>
): { callId: number; result: Promise<CommandAnswer<N>> } {
  return invokeWithId<CommandAnswer<N>>(name, { ...args[0] });
}

export function listenEvent<E extends EventName>(
  name: E,
  handler: (event: ShellEvent<BackendEvents[E]>) => void,
): Promise<UnlistenFn> {
  return listen<BackendEvents[E]>(name, handler);
}

// One background command and the events it sends. Its events are taken only
// while their envelope carries this call's id, so the events of an earlier
// call still running in the backend (an abandoned scan, the last action's
// closing event) never reach the handlers of this one. Listen first, then
// send: an event can come only after the call is sent, and by then its id is
// known.
export class BackendCall {
  private id: number | null = null;
  private released = false;
  private readonly unlisteners: UnlistenFn[] = [];

  get isReleased(): boolean {
    return this.released;
  }

  async listen<E extends EventName>(event: E, handler: (payload: BackendEvents[E]) => void): Promise<void> {
    const unlisten = await listenEvent(event, (message) => {
      if (this.released || this.id === null || message.callId !== this.id) return;
      handler(message.payload);
    });
    // A call released while the subscription was being set up must not keep it.
    if (this.released) unlisten();
    else this.unlisteners.push(unlisten);
  }

  // Sends the command; one per call.
  send<N extends CommandName>(name: N, ...args: ArgsParameter<N>): Promise<CommandAnswer<N>> {
    if (this.id !== null) throw new Error(`${name}: this call was sent already`);
    const call = invokeCommandWithId(name, ...args);
    this.id = call.callId;
    return call.result;
  }

  // Drops the subscriptions; later events of the command are ignored.
  release(): void {
    this.released = true;
    for (const unlisten of this.unlisteners.splice(0)) unlisten();
  }
}
