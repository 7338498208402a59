import { useCallback, useId, type Dispatch, type SetStateAction } from 'react';
import { dialog } from '@shell';
import { formatFileSize } from '../../shared/format-file-size';
import { MIN_SIZE_CHOICES, type FolderListKey, type ScanFilters } from '../../shared/scan-filters';

export interface ScanFiltersPanelProps {
  filters: ScanFilters;
  setFilters: Dispatch<SetStateAction<ScanFilters>>;
}

const sizeLabel = (bytes: number) => (bytes === 0 ? 'None' : formatFileSize(bytes));

// Adds the folders picked in the folder dialog to one of the folder lists,
// each once; a cancelled dialog changes nothing.
function useFolderList(key: FolderListKey, verb: string, setFilters: Dispatch<SetStateAction<ScanFilters>>) {
  const add = useCallback(async () => {
    try {
      const title = `Select Folders to ${verb.charAt(0).toUpperCase()}${verb.slice(1)}`;
      const picked = await dialog.open({ directory: true, multiple: true, title });
      if (picked === null) return;
      const paths = Array.isArray(picked) ? picked : [picked];
      setFilters((filters) => {
        const added = paths.filter((path, index) => !filters[key].includes(path) && paths.indexOf(path) === index);
        return added.length === 0 ? filters : { ...filters, [key]: [...filters[key], ...added] };
      });
    } catch (error) {
      console.error(`Failed to pick folders to ${verb}:`, error);
    }
  }, [key, verb, setFilters]);
  const remove = useCallback(
    (path: string) => setFilters((filters) => ({ ...filters, [key]: filters[key].filter((entry) => entry !== path) })),
    [key, setFilters],
  );
  return { add, remove };
}

interface FolderListProps {
  label: string; // "Excluded Folders"
  listName: string; // "Excluded folders"
  verb: string; // what the folders are picked for: "exclude"
  paths: readonly string[];
  listKey: FolderListKey;
  setFilters: Dispatch<SetStateAction<ScanFilters>>;
}

const FOLDER_LISTS: readonly Omit<FolderListProps, 'paths' | 'setFilters'>[] = [
  { listKey: 'excludedPaths', label: 'Excluded Folders', listName: 'Excluded folders', verb: 'exclude' },
  { listKey: 'protectedPaths', label: 'Protected Folders', listName: 'Protected folders', verb: 'protect' },
];

function FolderList({ label, listName, verb, paths, listKey, setFilters }: FolderListProps) {
  const folders = useFolderList(listKey, verb, setFilters);
  return (
    <>
      <div className="scan-filter-row">
        <span className="scan-filter-label">{label}</span>
        <button
          type="button"
          className="scan-filter-add"
          aria-label={`Add Folder to ${label}`}
          onClick={() => void folders.add()}
        >
          <img src="/folder.svg" alt="" width={12} height={12} />
          Add Folder
        </button>
      </div>
      {paths.length > 0 && (
        <ul className="scan-filter-folders thin-scroll" aria-label={listName}>
          {paths.map((path) => (
            <li key={path} className="scan-filter-folder">
              <span className="scan-filter-path" title={path}>
                {path}
              </span>
              <button
                type="button"
                className="icon-button scan-filter-remove"
                aria-label={`Remove ${path}`}
                onClick={() => folders.remove(path)}
              >
                <img src="/close.svg" alt="" width={10} height={10} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

export function ScanFiltersPanel({ filters, setFilters }: ScanFiltersPanelProps) {
  const sizeId = useId();
  return (
    <div className="scan-filters" role="group" aria-label="Filters">
      <div className="scan-filter-row">
        <label htmlFor={sizeId} className="scan-filter-label">
          Minimum File Size
        </label>
        <select
          id={sizeId}
          className="scan-filter-size"
          value={filters.minSize}
          onChange={(event) => {
            const minSize = Number(event.target.value);
            setFilters((current) => ({ ...current, minSize }));
          }}
        >
          {MIN_SIZE_CHOICES.map((bytes) => (
            <option key={bytes} value={bytes}>
              {sizeLabel(bytes)}
            </option>
          ))}
        </select>
      </div>
      {FOLDER_LISTS.map((list) => (
        <FolderList key={list.listKey} {...list} paths={filters[list.listKey]} setFilters={setFilters} />
      ))}
      <label className="scan-filter-hidden">
        <input
          type="checkbox"
          checked={filters.skipHidden}
          onChange={(event) => {
            const skipHidden = event.target.checked;
            setFilters((current) => ({ ...current, skipHidden }));
          }}
        />
        Skip hidden files and folders
      </label>
    </div>
  );
}
