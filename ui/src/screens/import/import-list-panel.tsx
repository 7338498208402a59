import type { Dispatch, SetStateAction } from 'react';
import { FileIcon } from '../../shared/file-icon';
import type { ImportedItem } from '../../shared/imported-item';

interface ImportListPanelProps {
  kind: 'files' | 'folder';
  items: ImportedItem[];
  setItems: Dispatch<SetStateAction<ImportedItem[]>>;
  onAdd: () => void;
}

export function ImportListPanel({ kind, items, setItems, onAdd }: ImportListPanelProps) {
  const files = kind === 'files';
  return (
    <>
      <div className="import-list-header">
        <span className="caps">{files ? 'Selected Files' : 'Selected Folders'}</span>
        <div className="import-list-actions">
          <button type="button" className="text-button accent caps" onClick={onAdd}>
            + Add {files ? 'Files' : 'Folders'}
          </button>
          <span className="thin-separator" aria-hidden="true" />
          <button type="button" className="text-button danger caps" onClick={() => setItems([])}>
            Clear All
          </button>
        </div>
      </div>
      {items.length === 0 ? (
        <div className="import-drop-box">
          <img src={files ? '/file-upload.svg' : '/upload-folder.svg'} alt="" width={40} height={40} />
          <p className="import-drop-title">{files ? 'Drag & drop files here' : 'Drag & drop folders here'}</p>
          <p className="import-drop-hint">Or click the button below to browse manually</p>
          <button type="button" className="primary-button" onClick={onAdd}>
            {files ? 'Browse Files' : 'Browse Folder'}
          </button>
        </div>
      ) : (
        <>
          <div className="import-list-columns caps muted" aria-hidden="true">
            <span>File Information</span>
            <span>Size</span>
          </div>
          <ul className="import-list thin-scroll" aria-label={files ? 'Selected files' : 'Selected folders'}>
            {items.map((item) => (
              <li key={item.id} className="import-row">
                <FileIcon
                  path={item.fullPath}
                  isFolder={item.isFolder}
                  fallbackName={item.name}
                  className="import-row-icon"
                />
                <div className="import-row-text">
                  <span className="import-row-name" title={item.name}>
                    {item.name}
                  </span>
                  <span className="import-row-path" title={item.path}>
                    {item.path}
                  </span>
                </div>
                <span className="import-row-size">{item.size}</span>
                <button
                  type="button"
                  className="import-row-remove"
                  aria-label={`Remove ${item.name}`}
                  onClick={() => setItems((list) => list.filter((entry) => entry.id !== item.id))}
                >
                  <img src="/close.svg" alt="" width={14} height={14} />
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </>
  );
}
