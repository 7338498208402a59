import { useRef } from 'react';
import { ModalCard, ModalDescription, ModalTitle } from '../shared/modal-card';
import type { DuplicateGroup } from '../shared/scan-records';
import { confirmationText, lostGroupsWarning, type ActionMode } from './file-actions';
import type { ActionChoice } from './use-action-choice';
import './file-actions.css';

export interface ConfirmActionDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: () => void;
  fileCount: number;
  totalSize: string;
  mode?: ActionMode;
  targetPath: string;
  onBrowse: () => void;
  binName: string;
  // Groups whose every file is marked; the confirm button waits for a tick
  // that accepts losing them, or for one copy of each to be unmarked.
  lostGroups?: readonly DuplicateGroup[];
  lossAcknowledged?: boolean;
  onAcknowledgeLoss?: (acknowledged: boolean) => void;
  onKeepOneCopyOfEach?: () => void;
  // Moves only: recreate each file's folder path below the destination.
  keepStructure?: boolean;
  onKeepStructureChange?: (keep: boolean) => void;
}

const NO_GROUPS: readonly DuplicateGroup[] = [];

// Where a group's files are: the folder of its first file, and how many
// other folders hold the rest.
function groupFolders(group: DuplicateGroup): string {
  const folders = [...new Set(group.files.map((file) => file.path))];
  const others = folders.length - 1;
  if (others <= 0) return folders[0] ?? '';
  return `${folders[0]} and ${others} other ${others === 1 ? 'folder' : 'folders'}`;
}

const MODE_ICONS: Record<ActionMode, string> = {
  permanent: '/delete.svg',
  move: '/folder.svg',
  trash: '/win-recycle.svg',
  hardlink: '/multi-files.svg',
  clone: '/disk.svg',
};

export function ConfirmActionDialog({
  isOpen,
  onClose,
  onConfirm,
  fileCount,
  totalSize,
  mode = 'trash',
  targetPath,
  onBrowse,
  binName,
  lostGroups = NO_GROUPS,
  lossAcknowledged = false,
  onAcknowledgeLoss = () => {},
  onKeepOneCopyOfEach = () => {},
  keepStructure = false,
  onKeepStructureChange = () => {},
}: ConfirmActionDialogProps) {
  const cancel = useRef<HTMLButtonElement>(null);
  if (!isOpen) return null;
  const text = confirmationText(mode, fileCount, totalSize, binName);
  const lostGroupCount = lostGroups.length;
  const blocked = lostGroupCount > 0 && !lossAcknowledged;
  const keepOneCopyOfEach = () => {
    // The box with the button goes; the focus stays in the dialog, on its safe button.
    cancel.current?.focus();
    onKeepOneCopyOfEach();
  };
  return (
    <ModalCard described dim={0.4} width={380} layer="dialog" onEscape={onClose}>
      <div className="confirm-body">
        <div className="confirm-heading">
          <img src={MODE_ICONS[mode]} alt="" width={20} height={20} />
          <span>Confirmation</span>
        </div>
        <ModalTitle className="confirm-title">{text.title}</ModalTitle>
        <ModalDescription className="confirm-description">{text.description}</ModalDescription>
        {lostGroupCount > 0 && (
          <div className="confirm-loss">
            <p className="confirm-loss-text">{lostGroupsWarning(lostGroupCount)}</p>
            <ul className="confirm-loss-list thin-scroll" aria-label="Groups that would lose every copy">
              {lostGroups.map((group) => (
                <li
                  key={group.id}
                  className="confirm-loss-group"
                  title={group.files.map((file) => file.full_path).join('\n')}
                >
                  <span className="confirm-loss-name">{group.group_name}</span>
                  <span className="confirm-loss-folder">{groupFolders(group)}</span>
                </li>
              ))}
            </ul>
            <button type="button" className="confirm-browse confirm-keep-one" onClick={keepOneCopyOfEach}>
              {lostGroupCount === 1 ? 'Keep its first copy' : 'Keep the first copy of each'}
            </button>
            <label className="confirm-loss-tick">
              <input
                type="checkbox"
                checked={lossAcknowledged}
                onChange={(event) => onAcknowledgeLoss(event.target.checked)}
              />
              {lostGroupCount === 1 ? 'Remove every copy of this group' : 'Remove every copy of these groups'}
            </label>
          </div>
        )}
        {mode === 'move' && (
          <div className="confirm-destination">
            <div className="confirm-destination-line">
              <span className="confirm-destination-label">Move Destination:</span>
              <button type="button" className="confirm-browse" onClick={onBrowse}>
                <img src="/folder.svg" alt="" width={12} height={12} />
                Change Folder
              </button>
            </div>
            <div className="confirm-destination-path two-lines" title={targetPath}>
              {targetPath}
            </div>
            <label className="confirm-keep-structure">
              <input
                type="checkbox"
                checked={keepStructure}
                onChange={(event) => onKeepStructureChange(event.target.checked)}
              />
              Keep folder structure
            </label>
          </div>
        )}
      </div>
      <div className="confirm-buttons">
        <button type="button" className="confirm-cancel" onClick={onClose} data-autofocus ref={cancel}>
          No, Cancel
        </button>
        <button
          type="button"
          className={`confirm-ok${mode === 'permanent' ? ' confirm-ok-danger' : ''}`}
          disabled={blocked}
          onClick={onConfirm}
        >
          {text.confirmLabel}
        </button>
      </div>
    </ModalCard>
  );
}

export type ChosenActionDialogProps = Pick<
  ConfirmActionDialogProps,
  'fileCount' | 'totalSize' | 'targetPath' | 'binName'
> & {
  choice: ActionChoice;
  onConfirm: () => void;
};

// The confirmation of the action chosen through `choice`.
export function ChosenActionDialog({ choice, onConfirm, ...shown }: ChosenActionDialogProps) {
  return (
    <ConfirmActionDialog
      {...shown}
      isOpen={choice.confirmOpen}
      onClose={choice.closeConfirm}
      onConfirm={onConfirm}
      mode={choice.mode}
      onBrowse={() => void choice.browseDestination()}
      lostGroups={choice.lostGroups}
      lossAcknowledged={choice.lossAcknowledged}
      onAcknowledgeLoss={choice.setLossAcknowledged}
      onKeepOneCopyOfEach={choice.keepOneCopyOfEach}
      keepStructure={choice.keepStructure}
      onKeepStructureChange={choice.setKeepStructure}
    />
  );
}
