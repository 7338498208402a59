import type { ReactNode } from 'react';
import './modal-card.css';

export interface ModalCardProps {
  label: string;
  // Backdrop darkness, 0 to 1.
  dim: number;
  width: number;
  // 'window': exit, About and Help; 'dialog': action confirmation and export
  // progress; 'overlay': the action progress overlay.
  layer: 'window' | 'dialog' | 'overlay';
  children: ReactNode;
  className?: string;
}

// A modal card over a blurred, darkened backdrop covering the window. A click
// on the backdrop does nothing: only the card's own buttons close it.
export function ModalCard({ label, dim, width, layer, children, className = '' }: ModalCardProps) {
  return (
    <div className={`modal-backdrop modal-layer-${layer}`} style={{ background: `rgba(0, 0, 0, ${dim})` }}>
      <div
        className={`modal-card ${className}`}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        style={{ maxWidth: width }}
      >
        {children}
      </div>
    </div>
  );
}
