import { DropUpMenu, DropUpMenuItem } from '../shared/drop-up-menu';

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
    <DropUpMenu
      className="help-menu"
      open={open}
      onToggle={onToggle}
      onClose={onClose}
      label="Support / Help"
      align="left"
      buttonClassName={`footer-button${open ? ' is-open' : ''}`}
      buttonContent="Support / Help"
    >
      {entries.map((entry) => (
        <DropUpMenuItem
          key={entry.label}
          label={entry.label}
          onSelect={entry.onSelect}
          className="help-menu-item"
          trailing={
            <span className="help-menu-arrow" aria-hidden="true">
              →
            </span>
          }
        />
      ))}
    </DropUpMenu>
  );
}
