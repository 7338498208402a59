// Replacing copies with hard links from the window, on real files: a deep
// scan, Keep Oldest, then "Replace with Hard Links". On disk each marked path
// then holds its bytes still and is the oldest copy's file; the list shows no
// group any more.

import assert from "node:assert/strict";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";

import { makeTree, useApp, waitFor } from "../lib/fixture.mjs";
import {
  clickButton,
  footerMessage,
  openConfirmation,
  outcomeLine,
  resultList,
  scanFolder,
  smartSelect,
  waitForNoModal,
} from "../lib/ui.mjs";

// Each group's files, the oldest first.
const groups = {
  photos: ["b/sunset.jpg", "a/sunset.jpg", "c/sunset.jpg"],
  music: ["y/song.mp3", "x/song.mp3"],
};
const content = {
  photos: Buffer.alloc(3000, "p"),
  music: Buffer.alloc(5000, "m"),
};

const root = makeTree(
  Object.fromEntries(
    Object.entries(groups).flatMap(([name, files]) =>
      files.map((file, index) => [
        join(name, file),
        { bytes: content[name], modified: 1_600_000_000 + index * 1000 },
      ]),
    ),
  ),
  { prefix: "links-" },
);
const run = useApp();

test("Keep Oldest, then Replace with Hard Links: every path stays, as the oldest copy", async () => {
  await scanFolder(run.session, root, "Deep Content Scan");
  await smartSelect(run.session, "Keep Oldest");
  const marked = Object.entries(groups).flatMap(([name, files]) =>
    files.slice(1).map((file) => join(root, name, file)),
  );
  await waitFor(
    async () =>
      JSON.stringify(
        (await resultList(run.session))
          .flat()
          .filter((file) => file.marked)
          .map((file) => file.path)
          .sort(),
      ) === JSON.stringify([...marked].sort()),
    { what: "the marks of Keep Oldest" },
  );

  const shown = await openConfirmation(run.session, "Replace with Hard Links");
  assert.equal(shown.title, "Replace with Hard Links?");
  assert.match(
    shown.description,
    /^Replace 3 files \(10\.74 KB\) with hard links to the copies you keep\. /,
  );
  await clickButton(run.session, "Yes, Replace");
  await waitForNoModal(run.session, "the replacement to end");
  await waitFor(async () => (await outcomeLine(run.session)) !== null, {
    what: "the report of the replacement",
  });

  assert.match(
    await outcomeLine(run.session),
    /^Replaced 3 copies with hard links, freed \d/,
  );
  assert.equal(await footerMessage(run.session), "");
  assert.deepEqual(await resultList(run.session), []);
  for (const [name, files] of Object.entries(groups)) {
    const oldest = statSync(join(root, name, files[0]));
    assert.equal(
      oldest.nlink,
      files.length,
      `${name}: one file for every path`,
    );
    for (const file of files) {
      const path = join(root, name, file);
      assert.equal(
        statSync(path).ino,
        oldest.ino,
        `${path} is the oldest copy's file`,
      );
      assert.deepEqual(
        readFileSync(path),
        content[name],
        `${path} holds its bytes`,
      );
      assert.deepEqual(
        readdirSync(dirname(path)),
        [file.split("/")[1]],
        `nothing else beside ${path}`,
      );
    }
  }
});
