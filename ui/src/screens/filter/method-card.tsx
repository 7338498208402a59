import { useId, useState } from 'react';
import type { ScanMethod } from './scan-methods';

interface MethodCardProps {
  method: ScanMethod;
  chosen: boolean;
  onChoose: () => void;
}

export function MethodCard({ method, chosen, onChoose }: MethodCardProps) {
  const [hovered, setHovered] = useState(false);
  const tooltipId = useId();
  return (
    <div className="method-card-wrap" onMouseEnter={() => setHovered(true)} onMouseLeave={() => setHovered(false)}>
      <button
        type="button"
        role="radio"
        aria-checked={chosen}
        aria-label={method.title}
        aria-describedby={hovered ? tooltipId : undefined}
        className={`method-card${chosen ? ' is-chosen' : ''}`}
        onClick={onChoose}
      >
        <span className="radio-dot" aria-hidden="true" />
        <span>
          <span className="method-title">{method.title}</span>
          <span className="method-description">{method.description}</span>
        </span>
      </button>
      {hovered && (
        <div className="method-tooltip" role="tooltip" id={tooltipId}>
          <span className="method-tooltip-dot" aria-hidden="true" />
          <span className="method-tooltip-title">{method.title}</span>
          <p className="method-tooltip-text">{method.tooltip}</p>
        </div>
      )}
    </div>
  );
}
