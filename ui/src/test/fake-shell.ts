// Stand-in for the shell's page-side module in unit tests. It records every
// command call, lets a test answer them (at once through a responder, or later
// through the pending list), and lets it emit events and drag-and-drop events.
import { vi } from 'vitest';
import type { BackendEvents, CommandName, EventName } from '../shared/backend';
import type {
  DragDropEvent,
  LogicalSize,
  OpenDialogOptions,
  SaveDialogOptions,
  MessageDialogOptions,
  ShellEvent,
  ShellWindow,
  UnlistenFn,
  WriteOptions,
} from '@shell';

export type { DragDropEvent, ShellEvent, ShellWindow, UnlistenFn };

export interface RecordedCall {
  command: string;
  args: Record<string, unknown> | undefined;
  callId: number;
  settled: boolean;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

type Responder = (args: Record<string, unknown> | undefined) => unknown;
type EventHandler = (event: ShellEvent<unknown>) => void;

class FakeShell {
  calls: RecordedCall[] = [];
  private responders = new Map<string, Responder>();
  private listeners = new Map<string, Set<EventHandler>>();
  private dragDropHandlers = new Set<(event: DragDropEvent) => void>();
  private nextCallId = 1;

  // Answers every later call of `command` with the responder's value; a thrown
  // error or rejected promise becomes the call's rejection.
  respond(command: CommandName, responder: Responder): void {
    this.responders.set(command, responder);
  }

  callsOf(command: CommandName): RecordedCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  pendingCalls(command: CommandName): RecordedCall[] {
    return this.callsOf(command).filter((call) => !call.settled);
  }

  emit<E extends EventName>(event: E, payload: BackendEvents[E], callId: number | null = null): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) {
      handler({ event, payload, callId });
    }
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  dragDrop(event: DragDropEvent): void {
    for (const handler of [...this.dragDropHandlers]) handler(event);
  }

  dragDropHandlerCount(): number {
    return this.dragDropHandlers.size;
  }

  reset(): void {
    this.calls = [];
    this.responders.clear();
    this.listeners.clear();
    this.dragDropHandlers.clear();
    this.nextCallId = 1;
    resetServiceMocks();
  }

  invokeWithId<T>(command: string, args?: Record<string, unknown>): { callId: number; result: Promise<T> } {
    const callId = this.nextCallId++;
    let resolve!: (value: unknown) => void;
    let reject!: (error: unknown) => void;
    const result = new Promise<T>((res, rej) => {
      resolve = res as (value: unknown) => void;
      reject = rej;
    });
    const call: RecordedCall = {
      command,
      args,
      callId,
      settled: false,
      resolve: (value) => {
        call.settled = true;
        resolve(value);
      },
      reject: (error) => {
        call.settled = true;
        reject(error);
      },
    };
    this.calls.push(call);
    const responder = this.responders.get(command);
    if (responder) {
      try {
        Promise.resolve(responder(args)).then(call.resolve, call.reject);
      } catch (error) {
        call.reject(error);
      }
    }
    return { callId, result };
  }

  listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
    const set = this.listeners.get(event) ?? new Set<EventHandler>();
    this.listeners.set(event, set);
    const entry = handler as EventHandler;
    set.add(entry);
    return Promise.resolve(() => {
      set.delete(entry);
    });
  }

  onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<UnlistenFn> {
    this.dragDropHandlers.add(handler);
    return Promise.resolve(() => {
      this.dragDropHandlers.delete(handler);
    });
  }
}

export const fakeShell = new FakeShell();

export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return fakeShell.invokeWithId<T>(command, args).result;
}

export function invokeWithId<T>(command: string, args?: Record<string, unknown>) {
  return fakeShell.invokeWithId<T>(command, args);
}

export function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  return fakeShell.listen(event, handler);
}

export const dialog = {
  open: vi.fn<(options?: OpenDialogOptions) => Promise<string | string[] | null>>(),
  save: vi.fn<(options?: SaveDialogOptions) => Promise<string | null>>(),
  message: vi.fn<(text: string, options?: MessageDialogOptions) => Promise<void>>(),
  ask: vi.fn<(text: string, options?: MessageDialogOptions) => Promise<boolean>>(),
  confirm: vi.fn<(text: string, options?: MessageDialogOptions) => Promise<boolean>>(),
};

export const fs = {
  mkdir: vi.fn<(path: string, options?: { recursive?: boolean }) => Promise<void>>(),
  writeTextFile: vi.fn<(path: string, text: string, options?: WriteOptions) => Promise<void>>(),
  writeFile: vi.fn<(path: string, data: Uint8Array, options?: WriteOptions) => Promise<void>>(),
  writeBase64File: vi.fn<(path: string, base64: string, options?: WriteOptions) => Promise<void>>(),
};

export const FAKE_DESKTOP = '/home/tester/Desktop';

function lastSlash(p: string): number {
  const trimmed = p.replace(/\/+$/, '');
  return trimmed.lastIndexOf('/');
}

export const path = {
  desktopDir: vi.fn<() => Promise<string>>(),
  join: vi.fn<(...parts: string[]) => Promise<string>>(),
  basename: vi.fn<(p: string) => Promise<string>>(),
  dirname: vi.fn<(p: string) => Promise<string>>(),
};

function makeWindow() {
  const done = () => vi.fn(() => Promise.resolve());
  return {
    label: 'main',
    minimize: done(),
    toggleMaximize: done(),
    close: done(),
    show: done(),
    center: done(),
    setSize: vi.fn((_size: LogicalSize) => Promise.resolve()),
    setMinSize: vi.fn((_size: LogicalSize | null) => Promise.resolve()),
    setMaxSize: vi.fn((_size: LogicalSize | null) => Promise.resolve()),
    setResizable: vi.fn((_resizable: boolean) => Promise.resolve()),
    setAlwaysOnTop: vi.fn((_onTop: boolean) => Promise.resolve()),
    startDragging: done(),
    isMaximized: vi.fn(() => Promise.resolve(false)),
    isVisible: vi.fn(() => Promise.resolve(true)),
    innerSize: vi.fn(() => Promise.resolve({ width: 800, height: 600 })),
    title: vi.fn(() => Promise.resolve('Twinsweep')),
    onDragDropEvent: vi.fn((handler: (event: DragDropEvent) => void) => fakeShell.onDragDropEvent(handler)),
  };
}

// One window object for the whole test, like the real module's current window.
export let fakeWindow = makeWindow();

export function currentWindow(): ShellWindow {
  return fakeWindow;
}

function resetServiceMocks(): void {
  dialog.open.mockReset().mockResolvedValue(null);
  dialog.save.mockReset().mockResolvedValue(null);
  dialog.message.mockReset().mockResolvedValue(undefined);
  dialog.ask.mockReset().mockResolvedValue(true);
  dialog.confirm.mockReset().mockResolvedValue(true);
  fs.mkdir.mockReset().mockResolvedValue(undefined);
  fs.writeTextFile.mockReset().mockResolvedValue(undefined);
  fs.writeFile.mockReset().mockResolvedValue(undefined);
  fs.writeBase64File.mockReset().mockResolvedValue(undefined);
  path.desktopDir.mockReset().mockResolvedValue(FAKE_DESKTOP);
  path.join
    .mockReset()
    .mockImplementation((...parts: string[]) => Promise.resolve(parts.join('/').replace(/\/{2,}/g, '/')));
  path.basename.mockReset().mockImplementation((p: string) => {
    const trimmed = p.replace(/\/+$/, '');
    return Promise.resolve(trimmed.slice(lastSlash(trimmed) + 1));
  });
  path.dirname.mockReset().mockImplementation((p: string) => {
    const index = lastSlash(p);
    return Promise.resolve(index <= 0 ? '/' : p.slice(0, index));
  });
  fakeWindow = makeWindow();
}

resetServiceMocks();
