import { DropUpMenu } from '../shared/drop-up-menu';

interface HelpMenuProps {
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onDocumentation: () => void;
  onAbout: () => void;
}

export function HelpMenu({ open, onToggle, onClose, onDocumentation, onAbout }: HelpMenuProps) {
  const entries = [
    { label: 'Documentation', onSelect: onDocumentation },
    { label: 'About Us', onSelect: onAbout },
  ];
  return (
    <div className="help-menu">
      <DropUpMenu open={open} onClose={onClose} label="Support / Help" align="left">
        {entries.map((entry) => (
          <button
            key={entry.label}
            type="button"
            role="menuitem"
            className="drop-up-item help-menu-item"
            onClick={() => {
              onClose();
              entry.onSelect();
            }}
          >
            <span>{entry.label}</span>
            <span className="help-menu-arrow" aria-hidden="true">
              →
            </span>
          </button>
        ))}
      </DropUpMenu>
      <button
        type="button"
        className={`footer-button${open ? ' is-open' : ''}`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={onToggle}
      >
        Support / Help
        <span className={`chevron${open ? ' chevron-open' : ''}`} aria-hidden="true">
          ▼
        </span>
      </button>
    </div>
  );
}
