import { ModalCard, ModalDescription, ModalTitle } from '../shared/modal-card';

interface Question {
  title: string;
  text: string;
  quiet: string;
  strong: string;
  focus: 'quiet' | 'strong';
  escapes: boolean;
}

// The questions about the whole window, in the exit card's look: the quiet
// button on the left, the strong one on the right, and which of the two has
// the focus when the card opens. Where Escape answers, it presses the quiet one.
const QUESTIONS = {
  exit: {
    title: 'Exit Application?',
    text: 'Are you sure you want to close Corvane Twinsweep? Any unsaved progress may be lost.',
    quiet: 'Cancel',
    strong: 'Close',
    focus: 'quiet',
    escapes: true,
  },
  fault: {
    title: 'Something Went Wrong',
    text: 'A part of the window failed to show. Start over to go back to the first screen, or close the application.',
    quiet: 'Close',
    strong: 'Start Over',
    focus: 'strong',
    escapes: false,
  },
} as const satisfies Record<string, Question>;

export interface WindowQuestionProps {
  question: keyof typeof QUESTIONS;
  onQuiet: () => void;
  onStrong: () => void;
}

const BUTTONS = [
  { which: 'quiet', className: 'text-button exit-cancel' },
  { which: 'strong', className: 'exit-confirm' },
] as const;

export function WindowQuestion({ question, onQuiet, onStrong }: WindowQuestionProps) {
  const asked = QUESTIONS[question];
  const onClick = { quiet: onQuiet, strong: onStrong };
  return (
    <ModalCard
      described
      dim={0.4}
      width={360}
      layer="window"
      onEscape={asked.escapes ? onQuiet : undefined}
      className="exit-dialog"
    >
      <div className="exit-dialog-body">
        <img src="/close.svg" alt="" width={28} height={28} className="exit-dialog-icon" />
        <div>
          <ModalTitle>{asked.title}</ModalTitle>
          <ModalDescription>{asked.text}</ModalDescription>
        </div>
      </div>
      <footer className="exit-dialog-buttons">
        {BUTTONS.map(({ which, className }) => (
          <button
            key={which}
            type="button"
            className={className}
            onClick={onClick[which]}
            data-autofocus={asked.focus === which ? true : undefined}
          >
            {asked[which]}
          </button>
        ))}
      </footer>
    </ModalCard>
  );
}
