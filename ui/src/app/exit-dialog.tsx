import { WindowQuestion } from './window-question';

interface ExitDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function ExitDialog({ isOpen, onClose, onConfirm }: ExitDialogProps) {
  if (!isOpen) return null;
  return <WindowQuestion question="exit" onQuiet={onClose} onStrong={onConfirm} />;
}
