import { ModalCard, ModalTitle } from '../shared/modal-card';
import type { ActionProgressRecord } from './use-action-overlay';
import { ProgressBar } from '../shared/progress-bar';
import { usePulseStyle } from '../shared/stepped-motion';
import './file-actions.css';

export interface ActionProgressOverlayProps {
  isOpen: boolean;
  progressData: ActionProgressRecord | null;
  onCancel: () => void;
}

// The wait text is the secondary grey on white: faded below 0.9 it falls
// under a contrast of 4.5:1, and whoever reads it at that moment cannot.
const WAIT_TEXT_PULSE_LOW = 0.9;

export function ActionProgressOverlay({ isOpen, progressData, onCancel }: ActionProgressOverlayProps) {
  const pulse = usePulseStyle(isOpen, WAIT_TEXT_PULSE_LOW);
  if (!isOpen) return null;
  const progress = progressData?.progress ?? 0;
  const cancelling = progressData?.cancelling === true;
  const title = progressData ? progressData.action : 'Processing...';
  return (
    <ModalCard
      dim={0.5}
      width={400}
      layer="overlay"
      // Escape asks for the same stop as Cancel, once.
      onEscape={cancelling ? undefined : onCancel}
      className="action-overlay"
    >
      <div className="action-overlay-body">
        <div className="action-overlay-top">
          <img className="action-overlay-logo" src="/logo.png" alt="" width={32} height={32} style={pulse} />
          <div className="action-overlay-texts">
            <ModalTitle className="action-overlay-title">{title}</ModalTitle>
            <p className="action-overlay-file" title={progressData?.current_file}>
              {progressData?.current_file || 'Preparing items...'}
            </p>
          </div>
        </div>
        <ProgressBar label="Action progress" value={progress} minimum={2} className="action-overlay" />
        <div className="action-overlay-status">
          <span>{`${Math.floor(progress)}% Complete`}</span>
          <span className="action-overlay-wait" style={pulse}>
            {cancelling ? 'Cancelling…' : 'Please wait...'}
          </span>
        </div>
        <div className="action-overlay-actions">
          <button type="button" className="action-overlay-cancel" onClick={onCancel} disabled={cancelling}>
            Cancel
          </button>
        </div>
      </div>
    </ModalCard>
  );
}
