// Replacing copies with hard links from the window, on real files: a deep
// scan, Keep Oldest, then "Replace with Hard Links". On disk each marked path
// then holds its bytes still and is the oldest copy's file; the list shows no
// group any more.

import assert from "node:assert/strict";
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  statSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";

import { launchApp } from "../lib/app.mjs";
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
import { waitFor } from "../lib/webdriver.mjs";

let root;
let app;
let session;
// Each group's files, the oldest first.
const groups = {
  photos: ["b/sunset.jpg", "a/sunset.jpg", "c/sunset.jpg"],
  music: ["y/song.mp3", "x/song.mp3"],
};
const content = {
  photos: Buffer.alloc(3000, "p"),
  music: Buffer.alloc(5000, "m"),
};

before(async () => {
  root = mkdtempSync(join(process.env.HOME, "links-"));
  for (const [name, files] of Object.entries(groups)) {
    files.forEach((file, index) => {
      const path = join(root, name, file);
      mkdirSync(dirname(path), { recursive: true });
      writeFileSync(path, content[name]);
      const time = 1_600_000_000 + index * 1000;
      utimesSync(path, time, time);
    });
  }
  app = await launchApp();
  session = app.session;
});

after(async () => {
  await app?.close();
});

test("Keep Oldest, then Replace with Hard Links: every path stays, as the oldest copy", async () => {
  await scanFolder(session, root, "Deep Content Scan");
  await smartSelect(session, "Keep Oldest");
  const marked = Object.entries(groups).flatMap(([name, files]) =>
    files.slice(1).map((file) => join(root, name, file)),
  );
  await waitFor(
    async () =>
      JSON.stringify(
        (await resultList(session))
          .flat()
          .filter((file) => file.marked)
          .map((file) => file.path)
          .sort(),
      ) === JSON.stringify([...marked].sort()),
    { what: "the marks of Keep Oldest" },
  );

  const shown = await openConfirmation(session, "Replace with Hard Links");
  assert.equal(shown.title, "Replace with Hard Links?");
  assert.match(
    shown.description,
    /^Replace 3 files \(10\.74 KB\) with hard links to the copies you keep\. /,
  );
  await clickButton(session, "Yes, Replace");
  await waitForNoModal(session, "the replacement to end");
  await waitFor(async () => (await outcomeLine(session)) !== null, {
    what: "the report of the replacement",
  });

  assert.match(
    await outcomeLine(session),
    /^Replaced 3 copies with hard links, freed \d/,
  );
  assert.equal(await footerMessage(session), "");
  assert.deepEqual(await resultList(session), []);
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
