import { useCallback, useId, type Dispatch, type SetStateAction } from 'react';
import { dialog } from '@shell';
import { formatFileSize } from '../../shared/format-file-size';
import { MIN_SIZE_CHOICES, type ScanFilters } from '../../shared/scan-filters';

export interface ScanFiltersPanelProps {
  filters: ScanFilters;
  setFilters: Dispatch<SetStateAction<ScanFilters>>;
}

const sizeLabel = (bytes: number) => (bytes === 0 ? 'None' : formatFileSize(bytes));

// Adds the folders picked in the folder dialog to the excluded list, each
// once; a cancelled dialog changes nothing.
function useExcludedFolders(setFilters: Dispatch<SetStateAction<ScanFilters>>) {
  const add = useCallback(async () => {
    try {
      const picked = await dialog.open({ directory: true, multiple: true, title: 'Select Folders to Exclude' });
      if (picked === null) return;
      const paths = Array.isArray(picked) ? picked : [picked];
      setFilters((filters) => {
        const added = paths.filter(
          (path, index) => !filters.excludedPaths.includes(path) && paths.indexOf(path) === index,
        );
        return added.length === 0 ? filters : { ...filters, excludedPaths: [...filters.excludedPaths, ...added] };
      });
    } catch (error) {
      console.error('Failed to pick folders to exclude:', error);
    }
  }, [setFilters]);
  const remove = useCallback(
    (path: string) =>
      setFilters((filters) => ({ ...filters, excludedPaths: filters.excludedPaths.filter((entry) => entry !== path) })),
    [setFilters],
  );
  return { add, remove };
}

export function ScanFiltersPanel({ filters, setFilters }: ScanFiltersPanelProps) {
  const sizeId = useId();
  const excluded = useExcludedFolders(setFilters);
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
      <div className="scan-filter-row">
        <span className="scan-filter-label">Excluded Folders</span>
        <button type="button" className="scan-filter-add" onClick={() => void excluded.add()}>
          <img src="/folder.svg" alt="" width={12} height={12} />
          Add Folder
        </button>
      </div>
      {filters.excludedPaths.length > 0 && (
        <ul className="scan-filter-folders thin-scroll" aria-label="Excluded folders">
          {filters.excludedPaths.map((path) => (
            <li key={path} className="scan-filter-folder">
              <span className="scan-filter-path" title={path}>
                {path}
              </span>
              <button
                type="button"
                className="icon-button scan-filter-remove"
                aria-label={`Remove ${path}`}
                onClick={() => excluded.remove(path)}
              >
                <img src="/close.svg" alt="" width={10} height={10} />
              </button>
            </li>
          ))}
        </ul>
      )}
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
