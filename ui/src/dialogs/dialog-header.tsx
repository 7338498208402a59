import type { ReactNode } from 'react';
import { ModalCard, ModalTitle } from '../shared/modal-card';

function DialogHeader({ title, onClose, className }: { title: string; onClose: () => void; className?: string }) {
  return (
    <header className={`info-dialog-header ${className ?? ''}`}>
      <ModalTitle>{title}</ModalTitle>
      <button type="button" className="icon-button" aria-label="Close" onClick={onClose}>
        <img src="/close.svg" alt="" width={16} height={16} />
      </button>
    </header>
  );
}

// The card of the About and Help dialogs: its header names it and has the
// close button, which Escape presses too.
export function InfoDialogCard({
  title,
  kind,
  width,
  onClose,
  children,
}: {
  title: string;
  kind: 'about' | 'help';
  width: number;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <ModalCard dim={0.4} width={width} layer="window" onEscape={onClose} className={`info-dialog ${kind}-dialog`}>
      <DialogHeader title={title} onClose={onClose} className={`${kind}-header`} />
      {children}
    </ModalCard>
  );
}
