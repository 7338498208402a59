import { WindowQuestion } from './window-question';

interface ExitDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function ExitDialog({ isOpen, onClose, onConfirm }: ExitDialogProps) {
  if (!isOpen) return null;
  return (
    <WindowQuestion
      title="Exit Application?"
      text="Are you sure you want to close Corvane Twinsweep? Any unsaved progress may be lost."
      quiet={{ label: 'Cancel', onClick: onClose }}
      strong={{ label: 'Close', onClick: onConfirm }}
      focus="quiet"
      onEscape={onClose}
    />
  );
}
