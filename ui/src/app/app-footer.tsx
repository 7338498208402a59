import { useRef, type ReactNode } from 'react';
import { usePulseStyle } from '../shared/stepped-motion';
import { useMessageRoom } from './use-message-room';

interface AppFooterProps {
  onBack: () => void;
  backDisabled: boolean;
  helpMenu: ReactNode;
  // Further entries of each group, such as the export menu or the selection
  // counter on the results screen.
  leftExtras?: ReactNode;
  rightExtras?: ReactNode;
  errorMessage: string;
  primary: ReactNode;
}

// Pulses for as long as the message stays, which may be long: in steps.
function ErrorDot() {
  return <span className="footer-error-dot" aria-hidden="true" style={usePulseStyle(true, 0.3)} />;
}

export function AppFooter({
  onBack,
  backDisabled,
  helpMenu,
  leftExtras,
  rightExtras,
  errorMessage,
  primary,
}: AppFooterProps) {
  const footer = useRef<HTMLElement>(null);
  const start = useRef<HTMLDivElement>(null);
  const end = useRef<HTMLDivElement>(null);
  const shown = errorMessage !== '';
  const beside = useMessageRoom(footer, [start, end], shown);
  // Cut to the room it has, the whole text on hover; the buttons never wrap.
  const message = shown && (
    <p className={`footer-error${beside ? '' : ' footer-error-line'}`} role="alert" title={errorMessage}>
      <ErrorDot />
      <span className="footer-error-text two-lines">{errorMessage}</span>
    </p>
  );
  return (
    <footer ref={footer} className={`app-footer${shown && !beside ? ' app-footer-message-line' : ''}`}>
      {!beside && message}
      <div className="footer-group" ref={start}>
        <button type="button" className="footer-button back-button" disabled={backDisabled} onClick={onBack}>
          ← Back
        </button>
        {helpMenu}
        {leftExtras}
      </div>
      <div className="footer-group footer-group-end" ref={end}>
        {beside && message}
        {rightExtras}
        {primary}
      </div>
    </footer>
  );
}
