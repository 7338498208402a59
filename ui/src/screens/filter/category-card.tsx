import { useId, useState } from 'react';
import type { FileCategory } from '../../shared/categories';

interface CategoryCardProps {
  category: FileCategory;
  ticked: boolean;
  onToggle: () => void;
}

export function CategoryCard({ category, ticked, onToggle }: CategoryCardProps) {
  const [hovered, setHovered] = useState(false);
  const tooltipId = useId();
  return (
    <div className="category-card-wrap" onMouseEnter={() => setHovered(true)} onMouseLeave={() => setHovered(false)}>
      <label className={`category-card${ticked ? ' is-ticked' : ''}`}>
        <img src={category.icon} alt="" width={20} height={20} />
        <span className="category-card-label">{category.label}</span>
        <input
          type="checkbox"
          checked={ticked}
          onChange={onToggle}
          aria-describedby={hovered ? tooltipId : undefined}
        />
      </label>
      {hovered && (
        <div className="category-tooltip" role="tooltip" id={tooltipId}>
          <div className="category-tooltip-head">
            <img src={category.icon} alt="" width={16} height={16} />
            <span className="caps">{category.label}</span>
            <span className="category-tooltip-badge">{category.extensions.length} Formats</span>
          </div>
          <p className="category-tooltip-list">{category.extensions.map((ext) => `.${ext}`).join(', ')}</p>
        </div>
      )}
    </div>
  );
}
