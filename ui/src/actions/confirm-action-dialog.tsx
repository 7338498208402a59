import { ModalCard } from '../shared/modal-card';
import { confirmationText, type ActionMode } from './file-actions';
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
}

const MODE_ICONS: Record<ActionMode, string> = {
  permanent: '/delete.svg',
  move: '/folder.svg',
  trash: '/win-recycle.svg',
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
}: ConfirmActionDialogProps) {
  if (!isOpen) return null;
  const text = confirmationText(mode, fileCount, totalSize, binName);
  return (
    <ModalCard label={text.title} dim={0.4} width={380} layer="dialog">
      <div className="confirm-body">
        <div className="confirm-heading">
          <img src={MODE_ICONS[mode]} alt="" width={20} height={20} />
          <span>Confirmation</span>
        </div>
        <h2 className="confirm-title">{text.title}</h2>
        <p className="confirm-description">{text.description}</p>
        {mode === 'move' && (
          <div className="confirm-destination">
            <div className="confirm-destination-line">
              <span className="confirm-destination-label">Move Destination:</span>
              <button type="button" className="confirm-browse" onClick={onBrowse}>
                <img src="/folder.svg" alt="" width={12} height={12} />
                Change Folder
              </button>
            </div>
            <div className="confirm-destination-path" title={targetPath}>
              {targetPath}
            </div>
          </div>
        )}
      </div>
      <div className="confirm-buttons">
        <button type="button" className="confirm-cancel" onClick={onClose}>
          No, Cancel
        </button>
        <button
          type="button"
          className={`confirm-ok${mode === 'permanent' ? ' confirm-ok-danger' : ''}`}
          onClick={onConfirm}
        >
          {text.confirmLabel}
        </button>
      </div>
    </ModalCard>
  );
}
