// The page side of the desktop shell: commands, events, dialogs, file system,
// paths, the current window and its file drag-and-drop.
//
// Every call goes to the native side through the WebKit script message handler
// and comes back as a promise. Calls of the shell's own services are checked
// against the calling window's permissions; backend commands are not.
//
// The bodies below are filled in with the native side; the signatures are the
// contract the front-end codes against.

export type UnlistenFn = () => void;

// ---- commands --------------------------------------------------------------

// Runs a backend command. Resolves with its JSON answer, rejects with its
// error text (a string).
export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return invokeWithId<T>(command, args).result;
}

// Like invoke, but also tells the id of this call at once, so events that the
// command emits (whose envelope carries the id) can be told apart from those
// of other calls.
export function invokeWithId<T>(
  command: string,
  args?: Record<string, unknown>,
): { callId: number; result: Promise<T> } {
  void command;
  void args;
  throw new Error('not implemented');
}

// ---- events ----------------------------------------------------------------

export interface ShellEvent<T> {
  event: string;
  payload: T;
  // Id of the command call that emitted it (see invokeWithId); null when the
  // event did not come from a command call.
  callId: number | null;
}

export function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  void event;
  void handler;
  throw new Error('not implemented');
}

// ---- dialogs ---------------------------------------------------------------

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string; // a full path or just a file name
  filters?: DialogFilter[];
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
}

export const dialog = {
  // null when cancelled; string[] when multiple is set, else a string.
  open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
    void options;
    throw new Error('not implemented');
  },
  // null when cancelled.
  save(options: SaveDialogOptions = {}): Promise<string | null> {
    void options;
    throw new Error('not implemented');
  },
  message(text: string, options: MessageDialogOptions = {}): Promise<void> {
    void text;
    void options;
    throw new Error('not implemented');
  },
  ask(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
    void text;
    void options;
    throw new Error('not implemented');
  },
  confirm(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
    void text;
    void options;
    throw new Error('not implemented');
  },
};

// ---- file system -----------------------------------------------------------
// Allowed only for paths the user chose in a dialog of this run, or below the
// user's home folder.

export const fs = {
  mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    void path;
    void options;
    throw new Error('not implemented');
  },
  writeTextFile(path: string, text: string): Promise<void> {
    void path;
    void text;
    throw new Error('not implemented');
  },
  writeFile(path: string, data: Uint8Array): Promise<void> {
    void path;
    void data;
    throw new Error('not implemented');
  },
};

// ---- paths -----------------------------------------------------------------

export const path = {
  desktopDir(): Promise<string> {
    throw new Error('not implemented');
  },
  join(...parts: string[]): Promise<string> {
    void parts;
    throw new Error('not implemented');
  },
  basename(p: string): Promise<string> {
    void p;
    throw new Error('not implemented');
  },
  dirname(p: string): Promise<string> {
    void p;
    throw new Error('not implemented');
  },
};

// ---- the current window ----------------------------------------------------

export interface LogicalSize {
  width: number;
  height: number;
}

export type DragDropEvent =
  | { type: 'enter'; paths: string[] }
  | { type: 'over' }
  | { type: 'drop'; paths: string[] }
  | { type: 'leave' }
  | { type: 'cancel' };

export interface ShellWindow {
  readonly label: string;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  show(): Promise<void>;
  center(): Promise<void>;
  setSize(size: LogicalSize): Promise<void>;
  setMinSize(size: LogicalSize | null): Promise<void>;
  setMaxSize(size: LogicalSize | null): Promise<void>;
  setResizable(resizable: boolean): Promise<void>;
  setAlwaysOnTop(onTop: boolean): Promise<void>;
  startDragging(): Promise<void>;
  isMaximized(): Promise<boolean>;
  isVisible(): Promise<boolean>;
  innerSize(): Promise<LogicalSize>;
  title(): Promise<string>;
  onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<UnlistenFn>;
}

export function currentWindow(): ShellWindow {
  throw new Error('not implemented');
}
