// The desktop's side of opening and revealing files, caught in the test's own
// home: a default application for text files and folders that records what
// it was given, and a stand-in file manager on the private session bus.

import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { waitFor } from './webdriver.mjs';

const home = process.env.HOME;
const dataHome = process.env.XDG_DATA_HOME ?? join(home, '.local/share');
const configHome = process.env.XDG_CONFIG_HOME ?? join(home, '.config');
const handlerEntry = join(dataHome, 'applications', 'twinsweep-e2e-opener.desktop');
const mimeApps = join(configHome, 'mimeapps.list');

// Installs the recording default application (its script and record go in
// `folder`). Returns `handedToHandler()`, which waits for the next path it
// was given, and `remove()`.
export function installRecordingHandler(folder) {
  const opened = join(folder, 'opened');
  const script = join(folder, 'handler.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s' "$1" > '${opened}.tmp' && mv '${opened}.tmp' '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  writeFileSync(
    handlerEntry,
    `[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=${script} %u\nMimeType=text/plain;inode/directory;\n`,
  );
  mkdirSync(configHome, { recursive: true });
  writeFileSync(
    mimeApps,
    '[Default Applications]\ntext/plain=twinsweep-e2e-opener.desktop\ninode/directory=twinsweep-e2e-opener.desktop\n',
  );
  return {
    async handedToHandler() {
      await waitFor(() => existsSync(opened), { what: 'the default handler to run' });
      const received = readFileSync(opened, 'utf8');
      rmSync(opened);
      return received;
    },
    remove() {
      rmSync(handlerEntry, { force: true });
      rmSync(mimeApps, { force: true });
    },
  };
}

// Runs `work` while a stand-in FileManager1 is on the session bus; resolves
// with what `work` answered and the calls the file manager received.
export async function withFileManager(work) {
  const manager = spawn('/usr/bin/python3', [fileURLToPath(new URL('./fake_file_manager.py', import.meta.url))], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: manager.stdout })[Symbol.asyncIterator]();
  try {
    const ready = (await lines.next()).value;
    if (ready !== 'ready') throw new Error(`the file manager said ${ready}`);
    const answer = await work();
    return { answer, call: JSON.parse((await lines.next()).value) };
  } finally {
    manager.stdin.end();
    if (manager.exitCode === null && manager.signalCode === null) {
      await new Promise((resolve) => manager.once('exit', resolve));
    }
  }
}
