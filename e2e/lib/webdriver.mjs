// A small WebDriver client over fetch, for WebKitWebDriver driving the real
// application. Only what the tests use; add commands as tests need them
// (https://www.w3.org/TR/webdriver2/ lists the endpoints).

import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:net';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class WebDriverError extends Error {
  constructor(error, message) {
    super(`${error}: ${message}`);
    this.error = error;
  }
}

// Starts WebKitWebDriver on a free port; stop() ends it.
export async function startDriver() {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
  // The driver's own output and, since it starts the app with its own
  // streams, everything the app and its web processes print.
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const stderrClosed = new Promise((resolve) => child.stderr.once('close', resolve));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt += 1) {
    try {
      const response = await fetch(`${base}/status`, { signal: AbortSignal.timeout(5000) });
      if (response.ok) break;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${stderr}`);
    await sleep(50);
  }
  return {
    base,
    pid: child.pid,
    stderr: () => stderr,
    // What the app printed: the output without the driver's own GLib lines.
    appOutput: () =>
      stderr
        .split('\n')
        .filter((line) => !/^(?:\*\* )?\(WebKitWebDriver:\d+\)/.test(line))
        .join('\n'),
    // Ends the driver, and whatever it started that is still running: a
    // stuck app must not hold up the next test file.
    async stop() {
      for (const pid of childrenOf(child.pid)) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(timer);
      }
      // The app's last words arrive once every writer has let go of the pipe.
      await Promise.race([stderrClosed, sleep(5000)]);
    },
  };
}

// Pids whose parent is `parent` (from /proc).
export function childrenOf(parent) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The fields after the command name, which is in parentheses and may hold spaces.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === parent) pids.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    // No command may hang a test run: the slowest (a session start) takes seconds.
    signal: AbortSignal.timeout(60000),
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) {
    throw new WebDriverError(answer.value?.error ?? response.status, answer.value?.message ?? '');
  }
  return answer.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // Starts `binary args...` under automation and opens a session on it.
  static async start(driver, binary, args = []) {
    const value = await request(driver.base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args },
        },
      },
    });
    return new Session(driver.base, value.sessionId);
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  async delete() {
    try {
      await this.command('DELETE', '');
    } catch {
      // the application may already have ended
    }
  }

  // ---- windows ----
  windowHandle() {
    return this.command('GET', '/window');
  }
  windowHandles() {
    return this.command('GET', '/window/handles');
  }
  switchToWindow(handle) {
    return this.command('POST', '/window', { handle });
  }
  windowRect() {
    return this.command('GET', '/window/rect');
  }
  title() {
    return this.command('GET', '/title');
  }
  url() {
    return this.command('GET', '/url');
  }

  // ---- scripts ----
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }
  // `script` gets its arguments and, last, the callback that ends it.
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }
  setScriptTimeout(ms) {
    return this.command('POST', '/timeouts', { script: ms });
  }

  // ---- elements ----
  async find(css) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: css });
    return value[ELEMENT];
  }
  async findAll(css) {
    const values = await this.command('POST', '/elements', { using: 'css selector', value: css });
    return values.map((value) => value[ELEMENT]);
  }
  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }
  type(element, text) {
    return this.command('POST', `/element/${element}/value`, { text });
  }
  text(element) {
    return this.command('GET', `/element/${element}/text`);
  }

  // PNG bytes of the current window.
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }
}

// Polls `probe` until it returns a truthy value or the time is up.
export async function waitFor(probe, { timeout = 10000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(interval);
  }
}
