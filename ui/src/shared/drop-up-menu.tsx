import { useEffect, type ReactNode } from 'react';
import './drop-up-menu.css';

export interface DropUpMenuProps {
  open: boolean;
  onClose: () => void;
  label: string;
  align?: 'left' | 'right';
  children: ReactNode;
}

// A footer menu that opens upwards; a transparent layer over the whole window
// lies just below it and closes it on any click outside. Escape closes it from
// the keyboard, so the layer is only there for the pointer.
export function DropUpMenu({ open, onClose, label, align = 'right', children }: DropUpMenuProps) {
  useEffect(() => {
    if (!open) return;
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', closeOnEscape);
    return () => document.removeEventListener('keydown', closeOnEscape);
  }, [open, onClose]);

  if (!open) return null;
  return (
    <>
      <div className="drop-up-layer" data-testid="menu-layer" aria-hidden="true" onClick={onClose} />
      <div className={`drop-up-menu drop-up-menu-${align}`} role="menu" aria-label={label}>
        {children}
      </div>
    </>
  );
}

export interface DropUpMenuItemProps {
  icon: string;
  label: string;
  onSelect: () => void;
  danger?: boolean;
  iconSize?: number;
}

export function DropUpMenuItem({ icon, label, onSelect, danger = false, iconSize = 16 }: DropUpMenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      className={`drop-up-item${danger ? ' drop-up-item-danger' : ''}`}
      onClick={onSelect}
    >
      <img src={icon} alt="" width={iconSize} height={iconSize} />
      <span>{label}</span>
    </button>
  );
}
