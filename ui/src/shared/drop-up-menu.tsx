import {
  createContext,
  useContext,
  useEffect,
  useId,
  useRef,
  type FocusEvent,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import './drop-up-menu.css';

export interface DropUpMenuProps {
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  label: string;
  align?: 'left' | 'right';
  // Opens below its button instead, for a button near the top of the window.
  below?: boolean;
  // The menu button: its class, whether it is disabled, and what it shows
  // before its chevron.
  buttonClassName: string;
  buttonContent: ReactNode;
  disabled?: boolean;
  // The wrapper around button and menu, which the menu is placed against.
  className?: string;
  children: ReactNode;
}

const items = (menu: HTMLElement | null) => [
  ...(menu?.querySelectorAll<HTMLElement>('[role="menuitem"]:not(:disabled)') ?? []),
];

// Where the menu opens: its last item, or the item that asks for the focus
// (else the first).
const openingItem = (entries: HTMLElement[], onLast: boolean) =>
  onLast ? entries.at(-1) : (entries.find((entry) => entry.dataset.initialFocus !== undefined) ?? entries[0]);

// What an item does before its own action: close the menu and give focus back
// to the button, so that a dialog the action opens returns it there.
const ItemSelected = createContext<() => void>(() => {});

// A footer menu button whose menu opens upwards. A click, Enter, Space and
// Down open it on the first item (or the one marked `initialFocus`), Up on
// the last; the arrows, Home and End move between
// items; Escape closes it and Tab leaves it, both back to the button. For the
// pointer a transparent layer over the whole window lies just below the menu
// and closes it on any click outside.
export function DropUpMenu({
  open,
  onToggle,
  onClose,
  label,
  align = 'right',
  below = false,
  buttonClassName,
  buttonContent,
  disabled = false,
  className,
  children,
}: DropUpMenuProps) {
  const menuId = useId();
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const openOnLast = useRef(false);

  useEffect(() => {
    if (!open) return;
    openingItem(items(menu.current), openOnLast.current)?.focus();
    openOnLast.current = false;
  }, [open]);

  const closeToButton = () => {
    onClose();
    button.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    const closeOnEscape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      onClose();
      button.current?.focus();
    };
    document.addEventListener('keydown', closeOnEscape);
    return () => document.removeEventListener('keydown', closeOnEscape);
  }, [open, onClose]);

  const onButtonKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    if (open) {
      openingItem(items(menu.current), event.key === 'ArrowUp')?.focus();
      return;
    }
    openOnLast.current = event.key === 'ArrowUp';
    onToggle();
  };

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const entries = items(menu.current);
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const moves: Record<string, number> = {
      ArrowDown: (at + 1) % entries.length,
      ArrowUp: (at - 1 + entries.length) % entries.length,
      Home: 0,
      End: entries.length - 1,
    };
    const move = moves[event.key];
    if (move !== undefined) {
      event.preventDefault();
      entries[move]?.focus();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      closeToButton();
    }
  };

  // Focus that moves elsewhere (not to the button, which toggles by itself)
  // closes the menu.
  const onMenuBlur = (event: FocusEvent<HTMLDivElement>) => {
    const to = event.relatedTarget as Node | null;
    if (to && !menu.current?.contains(to) && to !== button.current) onClose();
  };

  return (
    <div className={className}>
      <button
        ref={button}
        type="button"
        className={buttonClassName}
        disabled={disabled}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={onToggle}
        onKeyDown={onButtonKeyDown}
      >
        {buttonContent}
        <span className={`chevron${open ? ' chevron-open' : ''}`} aria-hidden="true">
          ▼
        </span>
      </button>
      {open && (
        <>
          <div className="drop-up-layer" data-testid="menu-layer" aria-hidden="true" onClick={onClose} />
          <ItemSelected.Provider value={closeToButton}>
            <div
              ref={menu}
              id={menuId}
              className={`drop-up-menu drop-up-menu-${align}${below ? ' drop-up-menu-below' : ''}`}
              role="menu"
              aria-label={label}
              tabIndex={-1}
              onKeyDown={onMenuKeyDown}
              onBlur={onMenuBlur}
            >
              {children}
            </div>
          </ItemSelected.Provider>
        </>
      )}
    </div>
  );
}

export interface DropUpMenuItemProps {
  label: string;
  onSelect: () => void;
  icon?: string;
  danger?: boolean;
  iconSize?: number;
  className?: string;
  // Shown after the label, such as an arrow.
  trailing?: ReactNode;
  // The item the menu opens on, when it is not the first: Enter pressed
  // twice then never chooses an entry that cannot be undone.
  initialFocus?: boolean;
}

export function DropUpMenuItem({
  icon,
  label,
  onSelect,
  danger = false,
  iconSize = 16,
  className = '',
  trailing,
  initialFocus = false,
}: DropUpMenuItemProps) {
  const selected = useContext(ItemSelected);
  return (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      data-initial-focus={initialFocus ? '' : undefined}
      className={`drop-up-item${danger ? ' drop-up-item-danger' : ''} ${className}`}
      onClick={() => {
        selected();
        onSelect();
      }}
    >
      {icon !== undefined && <img src={icon} alt="" width={iconSize} height={iconSize} />}
      <span>{label}</span>
      {trailing}
    </button>
  );
}
