import { useState, type Dispatch, type DragEvent, type SetStateAction } from 'react';
import type { ImportedItem, ImportSource, ScanDepth } from '../../shared/imported-item';
import { DrivePanel } from './drive-panel';
import { ImportListPanel } from './import-list-panel';
import { IMPORT_SOURCES } from './import-sources';
import { SourceCards } from './source-cards';
import { SourceSummary } from './source-summary';
import { useImportPicker, useSizesReadAgain } from './use-import-picker';
import { useSystemDrives } from './use-system-drives';
import './import-screen.css';

export interface ImportScreenProps {
  importSource: ImportSource | null;
  setImportSource: (source: ImportSource | null) => void;
  importedItems: ImportedItem[];
  setImportedItems: Dispatch<SetStateAction<ImportedItem[]>>;
  systemOption: string | null;
  setSystemOption: Dispatch<SetStateAction<string | null>>;
  scanDepth: ScanDepth;
  setScanDepth: (depth: ScanDepth) => void;
}

export function ImportScreen(props: ImportScreenProps) {
  const {
    importSource: selected,
    setImportSource: onSelect,
    importedItems,
    setImportedItems,
    systemOption,
    setSystemOption,
  } = props;
  const drives = useSystemDrives(selected, setSystemOption);
  const { addFiles, addFolder } = useImportPicker(setImportedItems);
  useSizesReadAgain(importedItems, setImportedItems);
  const [dragHighlight, setDragHighlight] = useState(false);
  const source = IMPORT_SOURCES.find((entry) => entry.id === selected);

  // Only a highlight: the window-wide drop handling imports what is dropped.
  const leavePanel = (event: DragEvent<HTMLElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDragHighlight(false);
  };

  return (
    <section className="screen import-screen" aria-label="Import source">
      <header className="screen-header">
        <div>
          <h2 className="screen-title">{source ? `Import: ${source.label}` : 'Select Import Source'}</h2>
          <p className="screen-subtitle">
            {source
              ? 'Configure your selection details below'
              : 'Select a directory or files to begin the duplicate scan'}
          </p>
        </div>
        {source && (
          <div className="import-count">
            <span className="import-count-number">{importedItems.length} Items</span>
            <span className="import-count-line">Ready for analysis</span>
          </div>
        )}
      </header>
      {selected === null ? (
        <SourceCards onSelect={onSelect} />
      ) : (
        <div className="import-columns">
          <SourceSummary
            source={selected}
            scanDepth={props.scanDepth}
            setScanDepth={props.setScanDepth}
            onChangeSource={() => {
              onSelect(null);
              setImportedItems([]);
            }}
          />
          <div
            className={`import-panel${dragHighlight ? ' is-drag-over' : ''}`}
            onDragEnter={() => setDragHighlight(true)}
            onDragLeave={leavePanel}
            onDrop={() => setDragHighlight(false)}
            onDragEnd={() => setDragHighlight(false)}
          >
            {selected === 'system' ? (
              <DrivePanel drives={drives} systemOption={systemOption} setSystemOption={setSystemOption} />
            ) : (
              <ImportListPanel
                kind={selected}
                items={importedItems}
                setItems={setImportedItems}
                onAdd={selected === 'files' ? addFiles : addFolder}
              />
            )}
          </div>
        </div>
      )}
    </section>
  );
}
