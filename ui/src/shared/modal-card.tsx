import { createContext, useContext, useId, useMemo, useRef, type ReactNode } from 'react';
import { useModalFocus } from './use-modal-focus';
import './modal-card.css';

export interface ModalCardProps {
  // Whether the card holds a ModalDescription that says what it is about.
  described?: boolean;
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

interface ModalIds {
  title: string;
  description: string;
}

// The card makes the ids its name and description hang on, so that no card
// can point its dialog at a heading it does not have.
const ModalIdsContext = createContext<ModalIds | null>(null);

function useModalIds(): ModalIds {
  const ids = useContext(ModalIdsContext);
  if (ids === null) throw new Error('A modal title or description stands outside a ModalCard');
  return ids;
}

// A modal card over a blurred, darkened backdrop covering the window. A click
// on the backdrop does nothing: only the card's own buttons (and Escape, where
// the card has a Cancel or close) close it. While it is open the keyboard
// stays inside it and the rest of the window is inert. Its ModalTitle names it.
export function ModalCard({
  described = false,
  dim,
  width,
  layer,
  onEscape,
  children,
  className = '',
}: ModalCardProps) {
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, onEscape);
  const id = useId();
  const ids = useMemo(() => ({ title: `${id}-title`, description: `${id}-text` }), [id]);
  return (
    <div className={`modal-backdrop modal-layer-${layer}`} style={{ background: `rgba(0, 0, 0, ${dim})` }}>
      <div
        ref={card}
        className={`modal-card ${className}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={ids.title}
        aria-describedby={described ? ids.description : undefined}
        tabIndex={-1}
        style={{ maxWidth: width }}
      >
        <ModalIdsContext value={ids}>{children}</ModalIdsContext>
      </div>
    </div>
  );
}

interface ModalTextProps {
  className?: string;
  children: ReactNode;
}

// The heading that names the card around it.
export function ModalTitle({ className, children }: ModalTextProps) {
  return (
    <h2 className={className} id={useModalIds().title}>
      {children}
    </h2>
  );
}

// The text that says what the card around it is about; the card says `described`.
export function ModalDescription({ className, children }: ModalTextProps) {
  return (
    <p className={className} id={useModalIds().description}>
      {children}
    </p>
  );
}
