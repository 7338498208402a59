import { useId } from 'react';
import { ModalCard } from '../shared/modal-card';

interface ExitDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function ExitDialog({ isOpen, onClose, onConfirm }: ExitDialogProps) {
  const ids = useId();
  if (!isOpen) return null;
  return (
    <ModalCard
      titleId={`${ids}-title`}
      descriptionId={`${ids}-text`}
      dim={0.4}
      width={360}
      layer="window"
      onEscape={onClose}
      className="exit-dialog"
    >
      <div className="exit-dialog-body">
        <img src="/close.svg" alt="" width={28} height={28} className="exit-dialog-icon" />
        <div>
          <h2 id={`${ids}-title`}>Exit Application?</h2>
          <p id={`${ids}-text`}>Are you sure you want to close Corvane Twinsweep? Any unsaved progress may be lost.</p>
        </div>
      </div>
      <footer className="exit-dialog-buttons">
        <button type="button" className="text-button exit-cancel" onClick={onClose} data-autofocus>
          Cancel
        </button>
        <button type="button" className="exit-confirm" onClick={onConfirm}>
          Close
        </button>
      </footer>
    </ModalCard>
  );
}
