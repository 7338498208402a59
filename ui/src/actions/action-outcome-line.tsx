import { useState } from 'react';
import { ModalCard, ModalDescription, ModalTitle } from '../shared/modal-card';
import type { ActionOutcome } from './action-outcome';
import './file-actions.css';

// The one line that says what the last file action did, with the failed
// files and their reasons one click away, and Undo where it is offered.
export function ActionOutcomeLine({ outcome, onUndo }: { outcome: ActionOutcome | null; onUndo?: () => void }) {
  const [detailsOpen, setDetailsOpen] = useState(false);
  if (outcome === null) return null;
  const failed = outcome.failures.length > 0;
  return (
    <div className={`action-outcome${failed ? ' action-outcome-failed' : ''}`} role="status" aria-label="Last action">
      <span className="action-outcome-text">{outcome.text}</span>
      {onUndo && (
        <button type="button" className="action-outcome-details action-outcome-undo" onClick={onUndo}>
          Undo
        </button>
      )}
      {failed && (
        <button type="button" className="action-outcome-details" onClick={() => setDetailsOpen(true)}>
          Details
        </button>
      )}
      {failed && detailsOpen && <OutcomeDetails outcome={outcome} onClose={() => setDetailsOpen(false)} />}
    </div>
  );
}

function OutcomeDetails({ outcome, onClose }: { outcome: ActionOutcome; onClose: () => void }) {
  return (
    <ModalCard described dim={0.4} width={520} layer="dialog" onEscape={onClose} className="outcome-details">
      <div className="confirm-body">
        <ModalTitle className="confirm-title outcome-details-title">Details</ModalTitle>
        <ModalDescription className="confirm-description">{outcome.text}</ModalDescription>
        <ul className="outcome-details-list thin-scroll" aria-label="Files not processed">
          {outcome.failures.map((failure, index) => (
            <li key={index} className="outcome-details-entry">
              <span className="outcome-details-path">{failure.path}</span>
              <span className="outcome-details-reason">{failure.reason}</span>
            </li>
          ))}
        </ul>
      </div>
      <div className="confirm-buttons">
        <button type="button" className="confirm-cancel" onClick={onClose} data-autofocus>
          Close
        </button>
      </div>
    </ModalCard>
  );
}
