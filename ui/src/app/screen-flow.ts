import type { SetStateAction } from 'react';
import { allCategoriesTicked, type FileTypes } from '../shared/categories';
import type { ImportedItem, ImportSource, ScanDepth, ScanType, SelectionMode } from '../shared/imported-item';
import { DEFAULT_SCAN_FILTERS, type ScanFilters } from '../shared/scan-filters';

export type Screen = 'IMPORT' | 'FILTER' | 'ANALYSIS';

export const MESSAGES = {
  noSource: 'Please select an import source first',
  tooFewFiles: 'At least 2 files are required for comparison',
  noFolder: 'Please select at least one folder to scan',
  noDrive: 'Please select a target drive.',
} as const;

// Why "Next →" cannot leave the import screen yet, or null when it can.
export function importProblem(source: ImportSource | null, items: readonly ImportedItem[]): string | null {
  if (source === null) return MESSAGES.noSource;
  if (source === 'files' && items.length < 2) return MESSAGES.tooFewFiles;
  if (source === 'folder' && items.length === 0) return MESSAGES.noFolder;
  return null;
}

export function canPressNext(source: ImportSource | null, items: readonly ImportedItem[]): boolean {
  return source === 'system' || (source !== null && items.length > 0);
}

// The roots a scan of the chosen source walks: the chosen drive, or every
// imported item; none while no drive is chosen.
export function scanRoots(
  source: ImportSource | null,
  systemOption: string | null,
  items: readonly ImportedItem[],
): string[] {
  if (source === 'system') return systemOption === null || systemOption === '' ? [] : [systemOption];
  return items.map((item) => item.fullPath);
}

// What the person chose for the run, screen by screen, and the footer's message.
export interface FlowState {
  screen: Screen;
  importSource: ImportSource | null;
  importedItems: ImportedItem[];
  systemOption: string | null;
  scanDepth: ScanDepth;
  scanType: ScanType;
  selectionMode: SelectionMode;
  fileTypes: FileTypes;
  scanFilters: ScanFilters;
  // Where moves go; resolved once the window is set up.
  destinationFolder: string;
  errorMessage: string;
}

// The choices that the screens set one by one.
export type FlowChoices = Omit<FlowState, 'screen' | 'errorMessage'>;

export type FlowAction =
  | { [K in keyof FlowChoices]: { type: 'choose'; key: K; value: SetStateAction<FlowChoices[K]> } }[keyof FlowChoices]
  | { type: 'next' }
  | { type: 'back' }
  // Dropped or handed-over paths bring the import screen back.
  | { type: 'showImport' }
  | { type: 'message'; text: string }
  | { type: 'startOver' };

export function initialFlow(destinationFolder = ''): FlowState {
  return {
    screen: 'IMPORT',
    importSource: null,
    importedItems: [],
    systemOption: null,
    scanDepth: 'all',
    scanType: 'quick',
    selectionMode: 'all',
    fileTypes: allCategoriesTicked(),
    scanFilters: DEFAULT_SCAN_FILTERS,
    destinationFolder,
    errorMessage: '',
  };
}

function applied<T>(value: SetStateAction<T>, current: T): T {
  return typeof value === 'function' ? (value as (previous: T) => T)(current) : value;
}

// "Next →" on the import screen goes on once the list is enough; "Start
// Scan" goes to the results unless a drive scan has no drive.
function next(state: FlowState): FlowState {
  if (state.screen === 'IMPORT') {
    const problem = importProblem(state.importSource, state.importedItems);
    return { ...state, errorMessage: problem ?? '', screen: problem === null ? 'FILTER' : 'IMPORT' };
  }
  if (state.screen !== 'FILTER') return state;
  if (state.importSource === 'system' && scanRoots(state.importSource, state.systemOption, []).length === 0) {
    return { ...state, screen: 'IMPORT', errorMessage: MESSAGES.noDrive };
  }
  return { ...state, screen: 'ANALYSIS', errorMessage: '' };
}

const PREVIOUS: Record<Screen, Screen> = { IMPORT: 'IMPORT', FILTER: 'IMPORT', ANALYSIS: 'FILTER' };

export function flowReducer(state: FlowState, action: FlowAction): FlowState {
  switch (action.type) {
    case 'choose': {
      const value = applied<unknown>(action.value, state[action.key]);
      return Object.is(value, state[action.key]) ? state : { ...state, [action.key]: value };
    }
    case 'next':
      return next(state);
    case 'back':
      return state.screen === 'IMPORT' ? state : { ...state, screen: PREVIOUS[state.screen] };
    case 'showImport':
      return state.screen === 'IMPORT' ? state : { ...state, screen: 'IMPORT' };
    case 'message':
      return state.errorMessage === action.text ? state : { ...state, errorMessage: action.text };
    case 'startOver':
      // The move destination is the window's, not a choice of the run.
      return initialFlow(state.destinationFolder);
  }
}

// The scan that entering the results starts: what "Start Scan" asks for.
export interface ScanPlan {
  roots: string[];
  scanType: ScanType;
  depth: ScanDepth;
  selectionMode: SelectionMode;
  filters: ScanFilters;
}

export function scanPlan(state: FlowState): ScanPlan {
  return {
    roots: scanRoots(state.importSource, state.systemOption, state.importedItems),
    scanType: state.scanType,
    // A drive is scanned whole.
    depth: state.importSource === 'system' ? 'all' : state.scanDepth,
    selectionMode: state.selectionMode,
    filters: state.scanFilters,
  };
}
