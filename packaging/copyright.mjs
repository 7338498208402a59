// Writes the package's copyright file (machine-readable, DEP-5): the
// application's own notice, then one paragraph for each npm package whose
// code the embedded front-end may carry (the production dependencies of
// ui/package.json and theirs), each with the notices and the licence text
// found in that package.
//
//   node packaging/copyright.mjs UI_DIR OUTPUT
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';

const [uiDir, output] = process.argv.slice(2);
if (!uiDir || !output) {
  console.error('usage: copyright.mjs UI_DIR OUTPUT');
  process.exit(2);
}

const listed = execFileSync('npm', ['ls', '--omit=dev', '--all', '--parseable'], { cwd: uiDir, encoding: 'utf8' });
const folders = [...new Set(listed.split('\n').filter((line) => line.includes('/node_modules/')))]
  // Type declarations and the workspace's own lint rules carry no code into the page.
  .filter((folder) => !folder.includes('/node_modules/@types/') && !folder.endsWith('/twinsweep-ui-lint'))
  .sort();

// DEP-5 field text: every continuation line indented, empty lines as " .".
const body = (text) =>
  text
    .replace(/\r\n?/g, '\n')
    .trim()
    .split('\n')
    .map((line) => (line.trim() === '' ? ' .' : ` ${line.replace(/\t/g, '  ')}`))
    .join('\n');

// "(MPL-2.0 OR Apache-2.0)" is written "MPL-2.0 or Apache-2.0" there; a
// pointer to a file of the package names no licence of its own.
function licenceName(spdx) {
  return spdx
    .replace(/^\((.*)\)$/, '$1')
    .replace(/\s+OR\s+SEE LICENSE IN \S+/i, '')
    .replace(/\s+OR\s+/g, ' or ')
    .replace(/\s+AND\s+/g, ' and ');
}

// Licences that Debian keeps in /usr/share/common-licenses are named, not
// copied in full.
const commonLicences = [
  { name: 'Apache-2.0', pattern: /Apache License\s+Version 2\.0, January 2004/ },
  { name: 'MPL-2.0', pattern: /Mozilla Public License,? Version 2\.0/ },
];

function commonLicencePointer(text) {
  const common = commonLicences.find(({ pattern }) => pattern.test(text));
  if (!common) return text;
  return `On Debian systems the full text of the ${common.name} licence is in\n/usr/share/common-licenses/${common.name}.`;
}

const paragraphs = [
  [
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/',
    'Upstream-Name: Corvane Twinsweep',
    'Upstream-Contact: Corvane Software Ltd. <support@corvane.example>',
    'Source: https://twinsweep.corvane.example/',
  ].join('\n'),
  [
    'Files: *',
    'Copyright: 2026 Corvane Software Ltd.',
    'License: Corvane-proprietary',
    body('All rights reserved. This program may be used and passed on in this\nunchanged form; it comes without any warranty.'),
  ].join('\n'),
];

for (const folder of folders) {
  const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
  const licenceFiles = readdirSync(folder)
    .filter((name) => /^(licen[cs]e|copying)/i.test(name))
    .sort();
  const texts = licenceFiles.map((name) => readFileSync(join(folder, name), 'utf8'));
  const notices = [
    ...new Set(
      texts.flatMap((text) =>
        text
          .split('\n')
          .map((line) => line.trim())
          // "Copyright (c) 2020 A", "Copyright 2013 B", "(c) 2015 C": not the
          // licence's own sentences that start with the word.
          .filter((line) => /^(copyright\s+(\(c\)|©|\d)|(\(c\)|©)\s*\d)/i.test(line))
          .map((line) => line.replace(/^(copyright\b\s*)?((\(c\)|©)\s*)?/i, '')),
      ),
    ),
  ];
  if (notices.length === 0) {
    const author = typeof manifest.author === 'string' ? manifest.author : manifest.author?.name;
    notices.push(author ? `the ${manifest.name} authors (${author})` : `the ${manifest.name} authors`);
  }
  if (texts.length === 0) {
    throw new Error(`${manifest.name} has no licence file`);
  }
  paragraphs.push(
    [
      `Files: ${relative(join(uiDir, '..'), folder)}/*`,
      `Comment: ${manifest.name} ${manifest.version}, compiled into the application's embedded front-end`,
      `Copyright: ${notices[0]}`,
      ...notices.slice(1).map((notice) => ` ${notice}`),
      `License: ${licenceName(String(manifest.license))}`,
      body(texts.map(commonLicencePointer).join('\n\n')),
    ].join('\n'),
  );
}

writeFileSync(output, `${paragraphs.join('\n\n')}\n`);
