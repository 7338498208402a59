import { useRef, type ReactNode } from 'react';
import { useModalFocus } from './use-modal-focus';
import './modal-card.css';

export interface ModalCardProps {
  // Id of the card's heading, which names the dialog.
  titleId: string;
  // Id of the text that says what the dialog is about, if any.
  descriptionId?: string;
  // Backdrop darkness, 0 to 1.
  dim: number;
  width: number;
  // 'window': exit, About and Help; 'dialog': action confirmation and export
  // progress; 'overlay': the action progress overlay.
  layer: 'window' | 'dialog' | 'overlay';
  // What Escape does: the card's Cancel or close. Without it Escape does nothing.
  onEscape?: () => void;
  children: ReactNode;
  className?: string;
}

// A modal card over a blurred, darkened backdrop covering the window. A click
// on the backdrop does nothing: only the card's own buttons (and Escape, where
// the card has a Cancel or close) close it. While it is open the keyboard
// stays inside it and the rest of the window is inert.
export function ModalCard({
  titleId,
  descriptionId,
  dim,
  width,
  layer,
  onEscape,
  children,
  className = '',
}: ModalCardProps) {
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, onEscape);
  return (
    <div className={`modal-backdrop modal-layer-${layer}`} style={{ background: `rgba(0, 0, 0, ${dim})` }}>
      <div
        ref={card}
        className={`modal-card ${className}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={descriptionId}
        tabIndex={-1}
        style={{ maxWidth: width }}
      >
        {children}
      </div>
    </div>
  );
}
