import type { Dispatch, SetStateAction } from 'react';
import { FILE_CATEGORIES, type FileTypes } from '../../shared/categories';
import type { ScanType, SelectionMode } from '../../shared/imported-item';
import { isDriveRoot, type ScanFilters } from '../../shared/scan-filters';
import { CategoryCard } from './category-card';
import { MethodCard } from './method-card';
import { ScanFiltersPanel } from './scan-filters-panel';
import { SCAN_METHODS } from './scan-methods';
import './filter-screen.css';

export interface FilterScreenProps {
  scanType: ScanType;
  setScanType: (scanType: ScanType) => void;
  selectionMode: SelectionMode;
  setSelectionMode: (mode: SelectionMode) => void;
  fileTypes: FileTypes;
  setFileTypes: Dispatch<SetStateAction<FileTypes>>;
  scanFilters: ScanFilters;
  setScanFilters: Dispatch<SetStateAction<ScanFilters>>;
  // What the scan will walk.
  roots?: readonly string[];
}

const SELECTION_MODES: { value: SelectionMode; label: string }[] = [
  { value: 'all', label: 'All Files' },
  { value: 'custom', label: 'Custom' },
];

export function FilterScreen(props: FilterScreenProps) {
  const { scanType, setScanType, selectionMode, setSelectionMode, fileTypes, setFileTypes } = props;
  const wholeDrive = (props.roots ?? []).some(isDriveRoot);
  return (
    <section className="screen filter-screen" aria-label="Scan configuration">
      <header className="screen-header">
        <div>
          <h2 className="screen-title">Scan Configuration</h2>
          <p className="screen-subtitle">Customize the parameters for your duplicate search.</p>
          {wholeDrive && (
            <p className="system-files-note" role="note">
              <img src="/lock.svg" alt="" width={12} height={12} />
              System files on this drive will be shown but never removed.
            </p>
          )}
        </div>
      </header>
      <div className="filter-columns">
        <div className="filter-column">
          <h3 className="filter-column-heading caps">
            <img src="/file.svg" alt="" width={16} height={16} />
            File Selection
          </h3>
          <div className="selection-modes" role="radiogroup" aria-label="File selection">
            {SELECTION_MODES.map((mode) => (
              <button
                key={mode.value}
                type="button"
                role="radio"
                aria-checked={selectionMode === mode.value}
                className={`selection-mode${selectionMode === mode.value ? ' is-chosen' : ''}`}
                onClick={() => setSelectionMode(mode.value)}
              >
                <span className="radio-dot" aria-hidden="true" />
                {mode.label}
              </button>
            ))}
          </div>
          {selectionMode === 'all' ? (
            <div className="total-scan-box">
              <img src="/right.svg" alt="" width={32} height={32} />
              <span className="caps">Total Scan Mode</span>
              <span className="muted">Automatic analysis of all supported extensions.</span>
            </div>
          ) : (
            <div className="category-grid thin-scroll">
              {FILE_CATEGORIES.map((category) => (
                <CategoryCard
                  key={category.id}
                  category={category}
                  ticked={fileTypes[category.id]}
                  onToggle={() => setFileTypes((flags) => ({ ...flags, [category.id]: !flags[category.id] }))}
                />
              ))}
            </div>
          )}
        </div>
        <div className="filter-separator" aria-hidden="true" />
        <div className="filter-column">
          <h3 className="filter-column-heading caps">
            <img src="/search.svg" alt="" width={16} height={16} />
            Scan Methodology
          </h3>
          <div className="method-cards" role="radiogroup" aria-label="Scan methodology">
            {SCAN_METHODS.map((method) => (
              <MethodCard
                key={method.value}
                method={method}
                chosen={scanType === method.value}
                onChoose={() => setScanType(method.value)}
              />
            ))}
          </div>
          <h3 className="filter-column-heading caps">
            <img src="/configure.svg" alt="" width={16} height={16} />
            Filters
          </h3>
          <ScanFiltersPanel filters={props.scanFilters} setFilters={props.setScanFilters} />
        </div>
      </div>
    </section>
  );
}
