import type { ImportSource } from '../../shared/imported-item';
import { IMPORT_SOURCES } from './import-sources';

export function SourceCards({ onSelect }: { onSelect: (source: ImportSource) => void }) {
  return (
    <div className="source-cards">
      {IMPORT_SOURCES.map((source) => (
        <button
          key={source.id}
          type="button"
          className="source-card"
          aria-label={source.label}
          onClick={() => onSelect(source.id)}
        >
          <img src={source.icon} alt="" width={48} height={48} />
          <span className="source-card-label">{source.label}</span>
          <span className="source-card-description">{source.description}</span>
          <span className="source-card-select caps" aria-hidden="true">
            Select <span className="source-card-badge">→</span>
          </span>
        </button>
      ))}
    </div>
  );
}
