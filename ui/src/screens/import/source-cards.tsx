import { useId } from 'react';
import type { ImportSource } from '../../shared/imported-item';
import { IMPORT_SOURCES } from './import-sources';

// Each card is one button, named by its label and described by its line;
// the button's area is stretched over the whole card, so a click anywhere
// on the card chooses it.
export function SourceCards({ onSelect }: { onSelect: (source: ImportSource) => void }) {
  const ids = useId();
  return (
    <div className="source-cards">
      {IMPORT_SOURCES.map((source) => (
        <div key={source.id} className="source-card">
          <img src={source.icon} alt="" width={48} height={48} />
          <button
            type="button"
            className="source-card-button"
            aria-describedby={`${ids}-${source.id}`}
            onClick={() => onSelect(source.id)}
          >
            <span className="source-card-label">{source.label}</span>
          </button>
          <span className="source-card-description" id={`${ids}-${source.id}`}>
            {source.description}
          </span>
          <span className="source-card-select caps" aria-hidden="true">
            Select <span className="source-card-badge">→</span>
          </span>
        </div>
      ))}
    </div>
  );
}
