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
    <DropUpMenu
      className="remove-selected"
      open={open}
      onToggle={onToggle}
      onClose={onClose}
      label="Remove options"
      disabled={disabled}
      buttonClassName="primary-button remove-selected-button"
      buttonContent="Remove Selected"
    >
      <DropUpMenuItem
        icon="/delete.svg"
        iconSize={20}
        label="Permanently Delete"
        danger
        onSelect={() => onChoose('permanent')}
      />
      {/* The menu opens here, not on the entry above it, which cannot be undone. */}
      <DropUpMenuItem
        icon="win-recycle.svg"
        iconSize={20}
        label={`Move to ${binName}`}
        onSelect={() => onChoose('trash')}
        initialFocus
      />
      <DropUpMenuItem icon="folder.svg" iconSize={20} label="Move to Folder..." onSelect={() => onChoose('move')} />
      <DropUpMenuItem
        icon="multi-files.svg"
        iconSize={20}
        label="Replace with Hard Links"
        onSelect={() => onChoose('hardlink')}
      />
      <DropUpMenuItem icon="disk.svg" iconSize={20} label="Replace with Clones" onSelect={() => onChoose('clone')} />
    </DropUpMenu>
  );
}
