import { useId } from 'react';
import { ModalCard } from '../shared/modal-card';

export interface WindowQuestionProps {
  title: string;
  text: string;
  // The quiet button on the left and the strong one on the right.
  quiet: { label: string; onClick: () => void };
  strong: { label: string; onClick: () => void };
  // Which of the two has the focus when the card opens.
  focus: 'quiet' | 'strong';
  onEscape?: () => void;
}

const BUTTONS = [
  { which: 'quiet', className: 'text-button exit-cancel' },
  { which: 'strong', className: 'exit-confirm' },
] as const;

// A question about the whole window (exit, a fault), in the exit card's look.
export function WindowQuestion({ title, text, quiet, strong, focus, onEscape }: WindowQuestionProps) {
  const ids = useId();
  return (
    <ModalCard
      titleId={`${ids}-title`}
      descriptionId={`${ids}-text`}
      dim={0.4}
      width={360}
      layer="window"
      onEscape={onEscape}
      className="exit-dialog"
    >
      <div className="exit-dialog-body">
        <img src="/close.svg" alt="" width={28} height={28} className="exit-dialog-icon" />
        <div>
          <h2 id={`${ids}-title`}>{title}</h2>
          <p id={`${ids}-text`}>{text}</p>
        </div>
      </div>
      <footer className="exit-dialog-buttons">
        {BUTTONS.map(({ which, className }) => {
          const button = which === 'quiet' ? quiet : strong;
          return (
            <button
              key={which}
              type="button"
              className={className}
              onClick={button.onClick}
              data-autofocus={focus === which ? true : undefined}
            >
              {button.label}
            </button>
          );
        })}
      </footer>
    </ModalCard>
  );
}
