import type { FileCategory } from '../../shared/categories';
import { CardTooltip, useCardTooltip } from './card-tooltip';

interface CategoryCardProps {
  category: FileCategory;
  ticked: boolean;
  onToggle: () => void;
}

export function CategoryCard({ category, ticked, onToggle }: CategoryCardProps) {
  const tooltip = useCardTooltip();
  // The wrapper only watches pointer and focus for the tooltip; the checkbox
  // inside is the control.
  return (
    <div className="category-card-wrap" {...tooltip.anchorProps}>
      <label className={`category-card${ticked ? ' is-ticked' : ''}`}>
        <img src={category.icon} alt="" width={20} height={20} />
        <span className="category-card-label">{category.label}</span>
        <input
          type="checkbox"
          checked={ticked}
          onChange={onToggle}
          aria-describedby={tooltip.shown ? tooltip.id : undefined}
        />
      </label>
      {tooltip.shown && (
        <CardTooltip id={tooltip.id} anchor={tooltip.anchor} side="right" className="category-tooltip">
          <div className="category-tooltip-head">
            <img src={category.icon} alt="" width={16} height={16} />
            <span className="caps">{category.label}</span>
            <span className="category-tooltip-badge">{category.extensions.length} Formats</span>
          </div>
          <p className="category-tooltip-list">{category.extensions.map((ext) => `.${ext}`).join(', ')}</p>
        </CardTooltip>
      )}
    </div>
  );
}
