// Smart Select and sorting at 100,000 groups, in Node through Vite's module
// loader (the front-end's own TypeScript, no browser): each rule's re-marking
// and each order of the list, timed against today's automatic marking of the
// same list in the same run (one pass over every file).
//
//   node --expose-gc bench/ui/review-bench.mjs [--groups N] [--rounds N]
// (after `npm ci` in ui/). Not part of `make test`.

import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { createServer } from '../../ui/node_modules/vite/dist/node/index.js';

const { values: options } = parseArgs({
  options: { groups: { type: 'string', default: '100000' }, rounds: { type: 'string', default: '11' } },
});
const GROUPS = Number(options.groups);
const ROUNDS = Number(options.rounds);
// A re-marking is one pass as the baseline is, comparing one value per file
// on the way; a new order sorts once.
const MARKING_LIMIT = 2;
const ORDER_LIMIT = 3;

const ui = fileURLToPath(new URL('../../ui/', import.meta.url));
const server = await createServer({ root: ui, logLevel: 'error', server: { middlewareMode: true, hmr: false } });
try {
  const { smartMarks } = await server.ssrLoadModule('/src/selection/smart-select.ts');
  const { automaticMarks } = await server.ssrLoadModule('/src/shared/selection.ts');
  const { orderGroups, orderFiles } = await server.ssrLoadModule('/src/screens/analysis/result-order.ts');

  // Groups of two to four copies under varied folders, every tenth name-only.
  let seed = 1;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const groups = Array.from({ length: GROUPS }, (_, index) => {
    const count = 2 + (index % 3);
    const name = `file-${Math.floor(random() * GROUPS)}.${['jpg', 'txt', 'pdf'][index % 3]}`;
    const files = Array.from({ length: count }, (_, copy) => {
      const folder = `/home/user/${copy === 0 ? 'live' : 'backup'}/${'d'.repeat(1 + Math.floor(random() * 20))}/${index}`;
      return {
        id: `${folder}/${name}`,
        name,
        path: folder,
        full_path: `${folder}/${name}`,
        size: 1000 + (index % 977),
        formatted_size: '',
        extension: name.slice(name.lastIndexOf('.') + 1).toUpperCase(),
        modified: 1.7e9 + Math.floor(random() * 1e7),
      };
    });
    return {
      id: String(index),
      group_name: name,
      size_matches: '',
      match_percentage: '100%',
      comparison_method: index % 10 === 0 ? 'Name-Only Match' : 'Byte-by-Byte (SHA-256)',
      total_size: 0,
      formatted_total_size: '',
      files,
    };
  });

  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const once = (work) => {
    globalThis.gc?.();
    const started = performance.now();
    work();
    return performance.now() - started;
  };
  const baselineWork = () => automaticMarks(groups);
  // The baseline and the case take turns, so that a change in the machine's
  // load falls on both.
  const timeAgainstBaseline = (work) => {
    baselineWork();
    work();
    const base = [];
    const runs = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      base.push(once(baselineWork));
      runs.push(once(work));
    }
    return { ms: median(runs), baseline: median(base) };
  };

  const cases = [
    ['Smart Select: keep first listed', () => smartMarks(groups, { keep: 'first', insideFolder: null })],
    ['Smart Select: keep oldest', () => smartMarks(groups, { keep: 'oldest', insideFolder: null })],
    ['Smart Select: keep newest', () => smartMarks(groups, { keep: 'newest', insideFolder: null })],
    ['Smart Select: keep shortest path', () => smartMarks(groups, { keep: 'shortest', insideFolder: null })],
    ['Smart Select: keep longest path', () => smartMarks(groups, { keep: 'longest', insideFolder: null })],
    ['Smart Select: inside /home/user/live', () => smartMarks(groups, { keep: 'oldest', insideFolder: '/home/user/live' })],
    ['groups by name', () => orderGroups(groups, 'name')],
    ['groups by copies', () => orderGroups(groups, 'copies')],
    ['files of every group by path', () => groups.forEach((group) => orderFiles(group.files, 'path'))],
  ];
  console.log(`${GROUPS} groups, ${groups.reduce((sum, group) => sum + group.files.length, 0)} files; medians of ${ROUNDS}`);
  console.log("baseline: today's automatic marking (first listed kept) of the same list, timed in turn with each case");
  let missed = 0;
  for (const [what, work] of cases) {
    const { ms, baseline } = timeAgainstBaseline(work);
    const ratio = ms / baseline;
    const limit = what.startsWith('Smart Select') ? MARKING_LIMIT : ORDER_LIMIT;
    const met = ratio <= limit;
    if (!met) missed += 1;
    console.log(
      `${what}: ${ms.toFixed(1)} ms / ${baseline.toFixed(1)} ms = ${ratio.toFixed(2)}x (target ≤ ${limit}x): ${met ? 'met' : 'missed'}`,
    );
  }
  process.exitCode = missed === 0 ? 0 : 1;
} finally {
  await server.close();
}
