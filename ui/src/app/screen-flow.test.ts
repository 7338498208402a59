import { describe, expect, it } from 'vitest';
import type { ImportedItem, ImportSource } from '../shared/imported-item';
import { flowReducer, initialFlow, MESSAGES, scanPlan, type FlowState, type Screen } from './screen-flow';

const items = (count: number) =>
  Array.from({ length: count }, (_, id) => ({ id, fullPath: `/d/${id}` }) as ImportedItem);

const state = (extra: Partial<FlowState>): FlowState => ({ ...initialFlow('/dest'), ...extra });

describe('the screen flow', () => {
  it.each<{ source: ImportSource | null; count: number; screen: Screen; message: string }>([
    { source: null, count: 0, screen: 'IMPORT', message: MESSAGES.noSource },
    { source: 'files', count: 1, screen: 'IMPORT', message: MESSAGES.tooFewFiles },
    { source: 'files', count: 2, screen: 'FILTER', message: '' },
    { source: 'folder', count: 0, screen: 'IMPORT', message: MESSAGES.noFolder },
    { source: 'folder', count: 1, screen: 'FILTER', message: '' },
    { source: 'system', count: 0, screen: 'FILTER', message: '' },
  ])(
    'goes on from the import screen with $source and $count items to $screen',
    ({ source, count, screen, message }) => {
      const before = state({ importSource: source, importedItems: items(count), errorMessage: 'old' });
      expect(flowReducer(before, { type: 'next' })).toMatchObject({ screen, errorMessage: message });
    },
  );

  it('starts the scan from the filter screen, unless a drive scan has no drive', () => {
    const ready = state({ screen: 'FILTER', importSource: 'folder', importedItems: items(1), errorMessage: 'old' });
    expect(flowReducer(ready, { type: 'next' })).toMatchObject({ screen: 'ANALYSIS', errorMessage: '' });
    for (const systemOption of [null, '']) {
      const noDrive = state({ screen: 'FILTER', importSource: 'system', systemOption });
      expect(flowReducer(noDrive, { type: 'next' })).toMatchObject({
        screen: 'IMPORT',
        errorMessage: MESSAGES.noDrive,
      });
    }
    // The results have no "Next".
    const results = state({ screen: 'ANALYSIS' });
    expect(flowReducer(results, { type: 'next' })).toBe(results);
  });

  it('goes back one screen at a time, keeps every choice, and stays put on the first', () => {
    const chosen = { importSource: 'folder', importedItems: items(2), scanType: 'deep' } as const;
    const fromResults = flowReducer(state({ screen: 'ANALYSIS', ...chosen }), { type: 'back' });
    expect(fromResults).toMatchObject({ screen: 'FILTER', ...chosen });
    expect(flowReducer(fromResults, { type: 'back' })).toMatchObject({ screen: 'IMPORT', ...chosen });
    const first = state({});
    expect(flowReducer(first, { type: 'back' })).toBe(first);
  });

  it('takes a choice as a value or from the one before, and leaves the state alone when nothing changes', () => {
    const first = state({ importedItems: items(1) });
    const added = flowReducer(first, {
      type: 'choose',
      key: 'importedItems',
      value: (list) => [...list, ...items(1)],
    });
    expect(added.importedItems).toHaveLength(2);
    expect(first.importedItems).toHaveLength(1);
    expect(flowReducer(added, { type: 'choose', key: 'scanType', value: 'quick' })).toBe(added);
    expect(flowReducer(added, { type: 'message', text: '' })).toBe(added);
    expect(flowReducer(added, { type: 'message', text: 'busy' }).errorMessage).toBe('busy');
  });

  it('brings the import screen back for dropped paths, and starts over with only the destination kept', () => {
    const results = state({ screen: 'ANALYSIS', importSource: 'files', importedItems: items(3), scanType: 'deep' });
    expect(flowReducer(results, { type: 'showImport' })).toEqual({ ...results, screen: 'IMPORT' });
    expect(flowReducer(results, { type: 'startOver' })).toEqual(initialFlow('/dest'));
  });

  it('plans a drive scan whole and a folder scan to the chosen depth', () => {
    const drive = state({ importSource: 'system', systemOption: '/mnt/d', scanDepth: 'top', importedItems: items(1) });
    expect(scanPlan(drive)).toMatchObject({ roots: ['/mnt/d'], depth: 'all' });
    const folders = state({ importSource: 'folder', importedItems: items(2), scanDepth: 'top' });
    expect(scanPlan(folders)).toMatchObject({ roots: ['/d/0', '/d/1'], depth: 'top' });
  });
});
