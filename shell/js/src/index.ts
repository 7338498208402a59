// The page side of the desktop shell: commands, events, dialogs, file system,
// paths, the current window and its file drag-and-drop.
//
// Every call goes to the native side through the bootstrap that the shell
// injects into each page (window.__shell) and comes back as a promise. Calls
// of the shell's own services are checked against the calling window's
// permissions; backend commands are not. Rejections carry the error text (a
// string).

interface NativeShell {
  invoke(command: string, args?: Record<string, unknown>): { id: number; result: Promise<unknown> };
  call(operation: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (envelope: ShellEvent<unknown>) => void): Promise<UnlistenFn>;
}

function native(): NativeShell {
  const shell = (window as unknown as { __shell?: NativeShell }).__shell;
  if (!shell) {
    throw new Error('the desktop shell is not available');
  }
  return shell;
}

function call<T>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return native().call(operation, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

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
  const { id, result } = native().invoke(command, args ?? {});
  return { callId: id, result: result as Promise<T> };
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
  try {
    return native().listen(event, handler as (envelope: ShellEvent<unknown>) => void);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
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
    return call('dialog:open', { ...options });
  },
  // null when cancelled.
  save(options: SaveDialogOptions = {}): Promise<string | null> {
    return call('dialog:save', { ...options });
  },
  message(text: string, options: MessageDialogOptions = {}): Promise<void> {
    return call('dialog:message', { text, ...options });
  },
  ask(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
    return call('dialog:ask', { text, ...options });
  },
  confirm(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
    return call('dialog:confirm', { text, ...options });
  },
};

// ---- file system -----------------------------------------------------------
// Allowed only below the user's home folder (but not in its hidden entries,
// such as ~/.config), below a folder chosen in a folder dialog of this run,
// or at a path chosen in a save dialog of this run. A path holding a NUL byte
// is refused ("path contains a NUL byte"), here and by the path helpers.
//
// A file too large for one message is written in pieces: the first replaces
// the file, each later one is added with `append` (the file must exist).
// Keeping every message to a megabyte or so keeps each task of the page short.

export interface WriteOptions {
  append?: boolean;
}

// Only a piece that adds says so: a whole write sends what it always sent.
const appendKey = (options: WriteOptions) => (options.append ? { append: true } : {});

export const fs = {
  mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    return call('fs:mkdir', { path, recursive: options.recursive ?? false });
  },
  writeTextFile(path: string, text: string, options: WriteOptions = {}): Promise<void> {
    return call('fs:write_text_file', { path, contents: text, ...appendKey(options) });
  },
  writeFile(path: string, data: Uint8Array, options: WriteOptions = {}): Promise<void> {
    return fs.writeBase64File(path, toBase64(data), options);
  },
  // Bytes already in base64, e.g. encoded by a worker off the page's thread.
  writeBase64File(path: string, base64: string, options: WriteOptions = {}): Promise<void> {
    return call('fs:write_file', { path, data: base64, ...appendKey(options) });
  },
};

// ---- paths -----------------------------------------------------------------

export const path = {
  desktopDir(): Promise<string> {
    return call('path:desktop_dir');
  },
  join(...parts: string[]): Promise<string> {
    return call('path:join', { parts });
  },
  basename(p: string): Promise<string> {
    return call('path:basename', { path: p });
  },
  dirname(p: string): Promise<string> {
    return call('path:dirname', { path: p });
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

// The shell reports file drags over the window under this event name.
const dragDropEvent = 'shell://drag-drop';

let current: ShellWindow | null = null;

export function currentWindow(): ShellWindow {
  if (current) {
    return current;
  }
  const label = (window as unknown as { __shellWindow?: string }).__shellWindow ?? '';
  const size = (value: LogicalSize | null) =>
    value ? { size: { width: value.width, height: value.height } } : { size: null };
  current = {
    label,
    minimize: () => call('window:minimize'),
    toggleMaximize: () => call('window:toggle_maximize'),
    close: () => call('window:close'),
    show: () => call('window:show'),
    center: () => call('window:center'),
    setSize: (value) => call('window:set_size', { width: value.width, height: value.height }),
    setMinSize: (value) => call('window:set_min_size', size(value)),
    setMaxSize: (value) => call('window:set_max_size', size(value)),
    setResizable: (value) => call('window:set_resizable', { value }),
    setAlwaysOnTop: (value) => call('window:set_always_on_top', { value }),
    startDragging: () => call('window:start_dragging'),
    isMaximized: () => call('window:is_maximized'),
    isVisible: () => call('window:is_visible'),
    innerSize: () => call('window:inner_size'),
    title: () => call('window:title'),
    onDragDropEvent: (handler) =>
      listen<DragDropEvent>(dragDropEvent, (event) => handler(event.payload)),
  };
  return current;
}

// Binary data travels as Base64 text inside the JSON message.
function toBase64(data: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let start = 0; start < data.length; start += chunk) {
    binary += String.fromCharCode(...data.subarray(start, start + chunk));
  }
  return btoa(binary);
}
