// A real system folder scanned with copies of some of its files: the
// system's files are listed with a lock and their reason, never marked, and
// only the copies are marked, and only they reach the trash. The system
// folder is only read.

import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { homeTrash as trash, makeTree, useApp } from "../lib/fixture.mjs";
import {
  markedCounter,
  removeMarked,
  resultList,
  scanFolder,
  textOf,
  waitForNoModal,
} from "../lib/ui.mjs";

// Installed by base-files on every Debian system; read-only for the test.
const systemFolder = "/usr/share/common-licenses";
const copied = ["GPL-3", "Apache-2.0"];
const copies = makeTree(
  Object.fromEntries(
    copied.map((name) => [name, readFileSync(join(systemFolder, name))]),
  ),
  { prefix: "licenses-" },
);
const run = useApp();

test("system files show the lock and stay unmarked; only their copies are marked", async () => {
  await scanFolder(run.session, [systemFolder, copies], "Deep Content Scan");
  const files = (await resultList(run.session)).flat();

  const system = files.filter((file) =>
    file.path.startsWith(`${systemFolder}/`),
  );
  const ours = files.filter((file) => file.path.startsWith(`${copies}/`));
  assert.deepEqual(
    ours.map((file) => file.path).sort(),
    copied.map((name) => join(copies, name)).sort(),
  );
  assert.ok(
    system.length >= copied.length,
    `the system's own copies are listed: ${JSON.stringify(files)}`,
  );
  for (const file of system) {
    assert.equal(file.marked, false, file.path);
    assert.equal(
      file.protection,
      "Installed with the operating system",
      file.path,
    );
  }
  for (const file of ours)
    assert.deepEqual(file, { path: file.path, marked: true });
  assert.equal(files.length, system.length + ours.length);

  assert.equal(await markedCounter(run.session), `${copied.length} Items Marked`);
  const bytes = copied.reduce(
    (sum, name) => sum + statSync(join(copies, name)).size,
    0,
  );
  assert.match(
    await textOf(run.session, ".analysis-summary"),
    new RegExp(
      `/ ${(bytes / 1024).toFixed(2).replace(/\.?0+$/, "")} KB RECLAIMABLE$`,
    ),
  );
  // The reason is also written beside the name.
  const reasons = await run.session.execute(
    'return [...document.querySelectorAll(".file-protection")].map((label) => label.textContent);',
  );
  assert.deepEqual(
    new Set(reasons),
    new Set(["Installed with the operating system"]),
  );
  // Nothing of the system folder was touched.
  assert.ok(readdirSync(systemFolder).includes("GPL-3"));

  // The trash receives the copies and nothing of the system folder.
  const before = new Set(
    existsSync(join(trash, "info")) ? readdirSync(join(trash, "info")) : [],
  );
  await removeMarked(run.session, "Move to Trash", "Yes, Move");
  await waitForNoModal(run.session, "the move to the trash to end");
  const trashed = readdirSync(join(trash, "info"))
    .filter((info) => !before.has(info))
    .map((info) =>
      decodeURIComponent(
        /^Path=(.*)$/m.exec(readFileSync(join(trash, "info", info), "utf8"))[1],
      ),
    );
  assert.deepEqual(trashed.sort(), ours.map((file) => file.path).sort());
  for (const file of system) assert.ok(existsSync(file.path), file.path);
});
