// The review commands through the real app's command layer: a filtered
// scan, then a listed file opened by a private default handler, shown in
// its folder through a stand-in file manager on the session bus (and by
// opening the folder when none answers), and a thumbnail of a real PNG.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';
import { after, before, test } from 'node:test';

import { invokeFromPage, launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/webdriver.mjs';

const home = process.env.HOME;
const dataHome = process.env.XDG_DATA_HOME ?? join(home, '.local/share');
const configHome = process.env.XDG_CONFIG_HOME ?? join(home, '.config');
const handlerEntry = join(dataHome, 'applications', 'twinsweep-e2e-opener.desktop');
const mimeApps = join(configHome, 'mimeapps.list');
let root;
let opened;
let app;
let session;

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An opaque RGB PNG of one colour.
function png(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x80)]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

async function handedToHandler() {
  await waitFor(() => existsSync(opened), { what: 'the default handler to run' });
  const received = readFileSync(opened, 'utf8');
  rmSync(opened);
  return received;
}

before(async () => {
  root = mkdtempSync(join(home, 'review-'));
  opened = join(root, 'opened');
  for (const folder of ['dup', 'small', 'excluded']) mkdirSync(join(root, folder));
  writeFileSync(join(root, 'dup', 'a.txt'), 'x'.repeat(2000));
  writeFileSync(join(root, 'dup', 'b.txt'), 'x'.repeat(2000));
  writeFileSync(join(root, 'excluded', 'c.txt'), 'x'.repeat(2000));
  writeFileSync(join(root, 'small', 'd.txt'), 'tiny');
  writeFileSync(join(root, 'small', 'e.txt'), 'tiny');
  writeFileSync(join(root, 'picture.png'), png(400, 200));

  // A default handler of this home for text files and folders that records its argument.
  const script = join(root, 'handler.sh');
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
  app = await launchApp();
  session = app.session;
});

after(async () => {
  await app?.close();
  rmSync(handlerEntry, { force: true });
  rmSync(mimeApps, { force: true });
  if (root) rmSync(root, { recursive: true, force: true });
});

const listed = () => join(root, 'dup', 'a.txt');

test('a scan leaves out small files and excluded folders', async () => {
  const answer = await invokeFromPage(session, 'scan_duplicates', {
    paths: [root],
    scanType: 'deep',
    scanDepth: 'all',
    allowedExtensions: [],
    minSize: 1024,
    excludedPaths: [join(root, 'excluded')],
  });
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual(
    answer.value.groups.map((group) => group.files.map((file) => file.full_path).sort()),
    [[join(root, 'dup', 'a.txt'), join(root, 'dup', 'b.txt')]],
  );
});

test('open_path hands a listed file to its default application and refuses any other', async () => {
  const other = join(root, 'excluded', 'c.txt');
  assert.deepEqual(await invokeFromPage(session, 'open_path', { path: other }), {
    ok: false,
    error: `Refused: ${other} is not in the current results list`,
  });
  assert.deepEqual(await invokeFromPage(session, 'open_path', { path: listed() }), { ok: true, value: null });
  // GIO hands a local file to the handler as its path.
  assert.equal(await handedToHandler(), listed());
});

test('reveal_path asks the file manager on the session bus to show the file', async () => {
  const manager = spawn('/usr/bin/python3', [fileURLToPath(new URL('../lib/fake_file_manager.py', import.meta.url))], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: manager.stdout })[Symbol.asyncIterator]();
  try {
    assert.equal((await lines.next()).value, 'ready');
    assert.deepEqual(await invokeFromPage(session, 'reveal_path', { path: listed() }), { ok: true, value: null });
    assert.deepEqual(JSON.parse((await lines.next()).value), {
      method: 'ShowItems',
      uris: [pathToFileURL(listed()).href],
    });
  } finally {
    manager.stdin.end();
    await new Promise((resolve) => manager.once('exit', resolve));
  }
  // With no file manager on the bus the folder is opened instead.
  assert.deepEqual(await invokeFromPage(session, 'reveal_path', { path: listed() }), { ok: true, value: null });
  assert.equal(await handedToHandler(), join(root, 'dup'));
});

test('get_thumbnail answers a scaled PNG of a real image', async () => {
  const answer = await invokeFromPage(session, 'get_thumbnail', { path: join(root, 'picture.png') });
  assert.equal(answer.ok, true, answer.error);
  const { width, height, png: encoded } = answer.value;
  assert.deepEqual([width, height], [256, 128]);
  const bytes = Buffer.from(encoded, 'base64');
  assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47]);
  assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [256, 128]);
  assert.deepEqual(await invokeFromPage(session, 'get_thumbnail', { path: listed() }), { ok: true, value: null });
});
