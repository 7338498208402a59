import { DropUpMenu, DropUpMenuItem } from '../shared/drop-up-menu';
import type { ActionMode } from './file-actions';
import './file-actions.css';

export interface RemoveSelectedMenuProps {
  disabled: boolean;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onChoose: (mode: ActionMode) => void;
  binName: string;
}

export function RemoveSelectedMenu({ disabled, open, onToggle, onClose, onChoose, binName }: RemoveSelectedMenuProps) {
  return (
    <div className="remove-selected">
      <DropUpMenu open={open} onClose={onClose} label="Remove options">
        <DropUpMenuItem
          icon="/delete.svg"
          iconSize={20}
          label="Permanently Delete"
          danger
          onSelect={() => onChoose('permanent')}
        />
        <DropUpMenuItem
          icon="win-recycle.svg"
          iconSize={20}
          label={`Move to ${binName}`}
          onSelect={() => onChoose('trash')}
        />
        <DropUpMenuItem icon="folder.svg" iconSize={20} label="Move to Folder..." onSelect={() => onChoose('move')} />
      </DropUpMenu>
      <button
        type="button"
        className="primary-button remove-selected-button"
        disabled={disabled}
        onClick={onToggle}
        aria-haspopup="menu"
        aria-expanded={open}
      >
        Remove Selected
        <span className={`chevron${open ? ' chevron-open' : ''}`} aria-hidden="true">
          ▼
        </span>
      </button>
    </div>
  );
}
