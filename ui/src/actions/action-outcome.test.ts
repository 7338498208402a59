import { describe, expect, it } from 'vitest';
import type { ActionResult, TrashEntry } from '../shared/scan-records';
import { actionOutcome, type OutcomeContext } from './action-outcome';
import type { ActionMode } from './file-actions';

const paths = (count: number, from = 0) => Array.from({ length: count }, (_, i) => `/d/${from + i}`);
const failedOf = (count: number) => paths(count, 100_000).map((path): [string, string] => [path, 'busy']);
// What the backend answers of each file it put away: its trash entry, its final path.
const trashedAt = (done: string[]) =>
  done.map((path): [string, TrashEntry] => [path, { path: `/trash/files${path}`, device: 1, inode: 2 }]);
const movedTo = (done: string[]) => done.map((path): [string, string] => [path, `/dest${path}`]);
const trashed = (count: number) => ({ successful: paths(count), trashed: trashedAt(paths(count)) });
const moved = (count: number) => ({ successful: paths(count), moved: movedTo(paths(count)) });

describe('actionOutcome', () => {
  it.each<{ mode: ActionMode; sent: number; result: ActionResult; text: string }>([
    {
      mode: 'trash',
      sent: 15_736,
      result: { ...trashed(1_467), failed: failedOf(3) },
      text: 'Moved 1,467 files to the Trash; 3 failed; cancelled after 1,470 of 15,736',
    },
    {
      mode: 'trash',
      sent: 15_736,
      result: { ...trashed(1_470), failed: [] },
      text: 'Moved 1,470 files to the Trash; cancelled after 1,470 of 15,736',
    },
    { mode: 'trash', sent: 1, result: { ...trashed(1), failed: [] }, text: 'Moved 1 file to the Trash' },
    {
      // A system that does not tell where its trash put a file.
      mode: 'trash',
      sent: 3,
      result: { successful: paths(3), trashed: trashedAt(paths(1)), failed: [] },
      text: 'Moved 3 files to the Trash; 2 cannot be undone',
    },
    {
      mode: 'move',
      sent: 6_293,
      result: { ...moved(6_293), failed: [], renamed: paths(979).map((path) => [path, 'x (2)']) },
      text: "Moved 6,293 files to 'Duplicate Files' (979 renamed)",
    },
    { mode: 'move', sent: 2, result: { ...moved(2), failed: [] }, text: "Moved 2 files to 'Duplicate Files'" },
    {
      mode: 'permanent',
      sent: 2_503,
      result: { successful: paths(2_500), failed: failedOf(3) },
      text: 'Deleted 2,500 files permanently; 3 failed',
    },
    {
      mode: 'permanent',
      sent: 1,
      result: { successful: [], failed: failedOf(1) },
      text: 'Deleted 0 files permanently; 1 failed',
    },
    {
      mode: 'permanent',
      sent: 3,
      result: { successful: [], failed: [] },
      text: 'Deleted 0 files permanently; cancelled after 0 of 3',
    },
    {
      mode: 'hardlink',
      sent: 315,
      result: { successful: paths(312), failed: failedOf(3), freed: 1.2 * 1024 ** 3 },
      text: 'Replaced 312 copies with hard links, freed 1.2 GB; 3 failed',
    },
    {
      mode: 'clone',
      sent: 1,
      result: { successful: paths(1), failed: [], freed: 0 },
      text: 'Replaced 1 copy with clones, freed 0 Bytes',
    },
    {
      mode: 'move',
      sent: 5,
      result: { successful: [], failed: [['', 'Target directory does not exist']] },
      text: 'Nothing was moved: Target directory does not exist',
    },
  ])('$text', ({ mode, sent, result, text }) => {
    const context: OutcomeContext = { mode, sent, binName: 'Trash', destinationName: 'Duplicate Files' };
    const outcome = actionOutcome(result, context);
    expect(outcome.text).toBe(text);
    // An answer without codes (these) counts each failure as the system's.
    expect(outcome.failures).toEqual(result.failed.map(([path, reason]) => ({ path, reason, code: 'failed' })));
  });
});
