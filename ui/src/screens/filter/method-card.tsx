import type { ScanMethod } from './scan-methods';
import { CardTooltip, useCardTooltip } from './card-tooltip';

interface MethodCardProps {
  method: ScanMethod;
  chosen: boolean;
  onChoose: () => void;
}

export function MethodCard({ method, chosen, onChoose }: MethodCardProps) {
  const tooltip = useCardTooltip();
  // The wrapper only watches pointer and focus for the tooltip; the radio
  // card inside is the control.
  return (
    <div className="method-card-wrap" {...tooltip.anchorProps}>
      <button
        type="button"
        role="radio"
        aria-checked={chosen}
        aria-label={method.title}
        aria-describedby={tooltip.shown ? tooltip.id : undefined}
        className={`method-card${chosen ? ' is-chosen' : ''}`}
        onClick={onChoose}
      >
        <span className="radio-dot" aria-hidden="true" />
        <span>
          <span className="method-title">{method.title}</span>
          <span className="method-description">{method.description}</span>
        </span>
      </button>
      {tooltip.shown && (
        <CardTooltip id={tooltip.id} anchor={tooltip.anchor} side="left" className="method-tooltip">
          <span className="method-tooltip-dot" aria-hidden="true" />
          <span className="method-tooltip-title">{method.title}</span>
          <p className="method-tooltip-text">{method.tooltip}</p>
        </CardTooltip>
      )}
    </div>
  );
}
