// A small WebDriver client over fetch, for WebKitWebDriver driving the real
// application. Only what the tests use; add commands as tests need them
// (https://www.w3.org/TR/webdriver2/ lists the endpoints).

import { spawn } from 'node:child_process';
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
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt += 1) {
    try {
      const response = await fetch(`${base}/status`);
      if (response.ok) break;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${stderr}`);
    await sleep(50);
  }
  return {
    base,
    stderr: () => stderr,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((resolve) => child.once('exit', resolve));
      }
    },
  };
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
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

export { sleep };
