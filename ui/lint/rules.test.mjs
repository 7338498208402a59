// The lint rules catch what they are there for. An import the resolver cannot
// follow is silently allowed by the boundary rule, and a plugin wired to the
// wrong files checks nothing, so each case lints a small source as if it were
// a file of the tree and names the rule it must (or must not) break.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { ESLint } from 'eslint';

const ui = fileURLToPath(new URL('..', import.meta.url));
const eslint = new ESLint({ cwd: ui });

const CASES = [
  {
    what: 'a feature imports another',
    file: 'src/export/probe.ts',
    code: "import '../scan/use-duplicate-scan';",
    breaks: 'import/no-restricted-paths',
  },
  {
    what: 'a screen imports a sibling screen',
    file: 'src/screens/filter/probe.ts',
    code: "import '../import/import-screen';",
    breaks: 'import/no-restricted-paths',
  },
  {
    what: 'shared/ imports a feature',
    file: 'src/shared/probe.ts',
    code: "import '../actions/file-actions';",
    breaks: 'import/no-restricted-paths',
  },
  {
    what: 'the test helpers import a feature',
    file: 'src/test/probe.ts',
    code: "import '../selection/use-automatic-marking';",
    breaks: 'import/no-restricted-paths',
  },
  {
    what: 'app/ composes features',
    file: 'src/app/probe.ts',
    code: "import '../scan/use-duplicate-scan';\nimport '../actions/file-actions';",
    breaks: null,
  },
  {
    what: 'a feature imports itself, shared/ and test/',
    file: 'src/export/probe.ts',
    code: "import './report';\nimport '../shared/selection';\nimport '../test/fake-shell';",
    breaks: null,
  },
  {
    what: 'a feature calls the shell untyped',
    file: 'src/scan/probe.ts',
    code: "import { invoke } from '@shell';\nvoid invoke('scan_duplicates');",
    breaks: 'no-restricted-imports',
  },
  {
    what: 'a feature uses the shell window and dialogs',
    file: 'src/export/probe.ts',
    code: "import { currentWindow, dialog } from '@shell';\nvoid [currentWindow, dialog];",
    breaks: null,
  },
  {
    what: 'a click-only element',
    file: 'src/shared/probe.tsx',
    code: 'export const Layer = ({ close }: { close: () => void }) => <div onClick={close} />;',
    breaks: 'jsx-a11y/click-events-have-key-events',
  },
  {
    what: 'a hook called under a condition',
    file: 'src/scan/probe.ts',
    code: "import { useState } from 'react';\nexport function useProbe(on: boolean) {\n  if (on) useState(0);\n}",
    breaks: 'react-hooks/rules-of-hooks',
  },
  {
    what: 'an effect missing a dependency',
    file: 'src/scan/probe.ts',
    code:
      "import { useEffect } from 'react';\n" +
      'export function useProbe(value: number, report: (n: number) => void) {\n' +
      '  useEffect(() => report(value), [report]);\n}',
    breaks: 'react-hooks/exhaustive-deps',
  },
];

for (const { what, file, code, breaks } of CASES) {
  test(`${what}: ${breaks ?? 'allowed'}`, async () => {
    const [result] = await eslint.lintText(code, { filePath: `${ui}${file}` });
    const rules = result.messages.map((message) => message.ruleId ?? message.message);
    if (breaks) assert.ok(rules.includes(breaks), `expected ${breaks}, got ${JSON.stringify(rules)}`);
    else assert.deepEqual(rules, []);
  });
}
