import type { ImportSource, ScanDepth } from '../../shared/imported-item';
import { IMPORT_SOURCES } from './import-sources';

interface SourceSummaryProps {
  source: ImportSource;
  scanDepth: ScanDepth;
  setScanDepth: (depth: ScanDepth) => void;
  onChangeSource: () => void;
}

const STRATEGIES: { depth: ScanDepth; title: string; line: string }[] = [
  { depth: 'all', title: 'Nested Folders', line: 'Recursive scan' },
  { depth: 'top', title: 'Current Only', line: 'Shallow scan' },
];

export function SourceSummary({ source, scanDepth, setScanDepth, onChangeSource }: SourceSummaryProps) {
  const card = IMPORT_SOURCES.find((entry) => entry.id === source)!;
  return (
    <aside className="source-summary">
      <img src={card.icon} alt="" width={40} height={40} />
      <h3 className="source-summary-label">{card.label}</h3>
      <p className="source-summary-description">{card.description}</p>
      <div className="source-summary-bottom">
        {source === 'folder' && (
          <div className="scan-strategy">
            <span className="caps muted" id="scan-strategy-label">
              Scan Strategy
            </span>
            <div role="radiogroup" aria-labelledby="scan-strategy-label">
              {STRATEGIES.map((strategy) => (
                <button
                  key={strategy.depth}
                  type="button"
                  role="radio"
                  aria-checked={scanDepth === strategy.depth}
                  aria-label={strategy.title}
                  className={`strategy-option${scanDepth === strategy.depth ? ' is-chosen' : ''}`}
                  onClick={() => setScanDepth(strategy.depth)}
                >
                  <span className="radio-dot" aria-hidden="true" />
                  <span>
                    <span className="strategy-title">{strategy.title}</span>
                    <span className="strategy-line">{strategy.line}</span>
                  </span>
                </button>
              ))}
            </div>
          </div>
        )}
        <button type="button" className="change-source" onClick={onChangeSource}>
          <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
            <path
              d="M20 11a8 8 0 0 0-14.6-4.5M4 4v4h4M4 13a8 8 0 0 0 14.6 4.5M20 20v-4h-4"
              fill="none"
              stroke="currentColor"
              strokeWidth="2"
              strokeLinecap="round"
              strokeLinejoin="round"
            />
          </svg>
          Change Source
        </button>
      </div>
    </aside>
  );
}
