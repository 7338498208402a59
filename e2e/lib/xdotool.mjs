// Native windows and dialogs, operated as a person would: through the X
// server with xdotool, and looked at with xwininfo/xprop.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const runFile = promisify(execFile);

// No X client may hang a test run: one that has not answered in 30 s is
// ended, and the test fails naming it.
function run(command, args) {
  return runFile(command, args, { timeout: 30000, killSignal: 'SIGKILL' }).catch((error) => {
    if (error.killed) throw new Error(`${command} ${args.join(' ')} did not answer in 30 s`);
    throw error;
  });
}

export async function xdotool(...args) {
  const { stdout } = await run('xdotool', args);
  return stdout.trim();
}

// Ids of the mapped windows whose title matches the pattern.
export async function visibleWindows(namePattern = '.') {
  try {
    const out = await xdotool('search', '--onlyvisible', '--name', namePattern);
    return out ? out.split('\n') : [];
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

export async function windowName(id) {
  return xdotool('getwindowname', id);
}

// { width, height, x, y } of an X window as the server sees it.
export async function geometry(id) {
  const { stdout } = await run('xwininfo', ['-id', id]);
  const read = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(stdout)[1]);
  return {
    x: read('Absolute upper-left X'),
    y: read('Absolute upper-left Y'),
    width: read('Width'),
    height: read('Height'),
  };
}

// Bits per pixel of the window's visual: 32 for one with an alpha channel.
export async function depth(id) {
  const { stdout } = await run('xwininfo', ['-id', id]);
  return Number(/Depth:\s+(\d+)/.exec(stdout)[1]);
}

export async function screenSize() {
  const { stdout } = await run('xwininfo', ['-root']);
  const read = (label) => Number(new RegExp(`${label}:\\s+(\\d+)`).exec(stdout)[1]);
  return { width: read('Width'), height: read('Height') };
}

// The opacity a window asks the compositor for, 0 to 1 (1 when it asks none).
export async function opacity(id) {
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_WINDOW_OPACITY']);
  const match = /=\s*(\d+)/.exec(stdout);
  return match ? Number(match[1]) / 0xffffffff : 1;
}

// Whether the window asks the window manager for no frame (Motif hints).
export async function isFrameless(id) {
  const { stdout } = await run('xprop', ['-id', id, '_MOTIF_WM_HINTS']);
  const match = /=\s*(.*)$/m.exec(stdout);
  if (!match) return false;
  const [flags, , decorations] = match[1].split(',').map((part) => Number(part.trim()));
  return (flags & 2) !== 0 && decorations === 0;
}

// Keys to the focused window, e.g. key('Escape'), key('ctrl+l').
export async function key(...keys) {
  await xdotool('key', '--clearmodifiers', ...keys);
}

// One key held down for a moment, as a person presses it. Where a key
// press makes GTK show and focus a new widget (as "/" does with a file
// chooser's location entry), the widget is realised a moment later; a release
// that comes at once reaches it unrealised, and GTK prints a critical.
export async function pressKey(name, holdMs = 300) {
  await xdotool('keydown', '--clearmodifiers', name);
  await new Promise((resolve) => setTimeout(resolve, holdMs));
  await xdotool('keyup', '--clearmodifiers', name);
}

export async function type(text) {
  await xdotool('type', '--delay', '20', text);
}

// Gives the window the keyboard focus. Under Xvfb there is no window
// manager, so focus is set directly rather than by activating the window.
export async function focus(id) {
  await xdotool('windowfocus', '--sync', id);
}

// Ids of the visible dialog windows (message boxes, file choosers).
export async function dialogWindows() {
  const ids = await visibleWindows();
  const kinds = await Promise.all(
    ids.map((id) => run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).then(({ stdout }) => stdout, () => '')),
  );
  return ids.filter((_, index) => kinds[index].includes('_NET_WM_WINDOW_TYPE_DIALOG'));
}

// Whether a compositing manager owns the screen's compositing selection, as
// GTK asks when it picks a window's visual.
export async function compositorRunning() {
  const script = `
import ctypes
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
display = x.XOpenDisplay(None)
print(x.XGetSelectionOwner(display, x.XInternAtom(display, b'_NET_WM_CM_S0', 0)) if display else 0)`;
  const { stdout } = await run('/usr/bin/python3', ['-c', script]);
  return stdout.trim() !== '0';
}
