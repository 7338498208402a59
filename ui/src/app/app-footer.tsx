import type { ReactNode } from 'react';
import { usePulseStyle } from '../shared/stepped-motion';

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
  return (
    <footer className="app-footer">
      <div className="footer-group">
        <button type="button" className="footer-button back-button" disabled={backDisabled} onClick={onBack}>
          ← Back
        </button>
        {helpMenu}
        {leftExtras}
      </div>
      <div className="footer-group">
        {errorMessage !== '' && (
          <p className="footer-error" role="alert">
            <ErrorDot />
            {errorMessage}
          </p>
        )}
        {rightExtras}
        {primary}
      </div>
    </footer>
  );
}
