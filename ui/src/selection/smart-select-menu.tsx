import { useCallback, useState } from 'react';
import { dialog } from '@shell';
import { DropUpMenu, DropUpMenuItem } from '../shared/drop-up-menu';
import type { KeepRule, MarkingRule } from './smart-select';
import './smart-select-menu.css';

const KEEP_LABELS: [KeepRule, string][] = [
  ['oldest', 'Keep Oldest'],
  ['newest', 'Keep Newest'],
  ['shortest', 'Keep Shortest Path'],
  ['longest', 'Keep Longest Path'],
];

export interface SmartSelectMenuProps {
  rule: MarkingRule;
  onChoose: (rule: MarkingRule) => void;
}

const inForce = <span className="smart-select-current">✓</span>;

// Re-marks every group by a rule that keeps one copy of each. The rule in
// force carries a tick; the folder rule keeps the rule before it for groups
// without a copy in the folder.
export function SmartSelectMenu({ rule, onChoose }: SmartSelectMenuProps) {
  const [open, setOpen] = useState(false);
  const toggle = useCallback(() => setOpen((now) => !now), []);
  const close = useCallback(() => setOpen(false), []);

  const chooseFolder = async () => {
    try {
      const picked = await dialog.open({ directory: true, multiple: false, title: 'Select Folder to Keep' });
      const folder = Array.isArray(picked) ? picked[0] : picked;
      if (typeof folder !== 'string' || folder === '') return;
      onChoose({ keep: rule.keep, insideFolder: folder });
    } catch (error) {
      console.error('Failed to pick a folder to keep:', error);
    }
  };

  const keepItem = (keep: KeepRule, label: string) => (
    <DropUpMenuItem
      key={keep}
      label={label}
      onSelect={() => onChoose({ keep, insideFolder: null })}
      trailing={rule.insideFolder === null && rule.keep === keep ? inForce : undefined}
    />
  );

  return (
    <DropUpMenu
      className="smart-select"
      open={open}
      onToggle={toggle}
      onClose={close}
      label="Smart Select rules"
      align="right"
      below
      buttonClassName="smart-select-button"
      buttonContent="Smart Select"
    >
      {KEEP_LABELS.map(([keep, label]) => keepItem(keep, label))}
      <DropUpMenuItem
        label="Keep Inside Folder..."
        onSelect={() => void chooseFolder()}
        trailing={
          rule.insideFolder !== null && (
            <span className="smart-select-folder" title={rule.insideFolder}>
              {rule.insideFolder} ✓
            </span>
          )
        }
      />
      {keepItem('first', 'Keep First Listed')}
    </DropUpMenu>
  );
}
