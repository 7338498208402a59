import { HELP_CENTER_URL, SUPPORT_EMAIL } from '../shared/settings';
import { InfoDialogCard } from './dialog-header';
import { ExternalLink, LinkFailure } from './external-link';
import { useLinkOpener } from './use-link-opener';
import './info-dialogs.css';

const KEY_FEATURES = [
  'Multi-Threaded Scanning',
  'Platform-Native Security',
  'Fast Visual Analysis',
  'Exportable CSV & PDF Reports',
];

export function HelpDialog({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  if (!isOpen) return null;
  return <HelpCard onClose={onClose} />;
}

// Mounted while the dialog is open, so a link failure shown once is gone on the next opening.
function HelpCard({ onClose }: { onClose: () => void }) {
  const links = useLinkOpener();
  return (
    <InfoDialogCard title="Help & Documentation" kind="help" width={520} onClose={onClose}>
      <div className="help-body thin-scroll">
        <section>
          <h3>Project Overview</h3>
          <p>
            Twinsweep is an advanced tool designed to identify and remove identical files across your local system. It
            uses high-speed hashing (SHA-256) for deep content analysis, ensuring 100% accuracy.
          </p>
        </section>
        <section>
          <h3>How to Use</h3>
          <ul className="help-steps">
            <li>
              <strong>Scan:</strong> Drag folders or browse to start scanning.
            </li>
            <li>
              <strong>Manage:</strong> Group results by path, size, or type for easy sorting.
            </li>
            <li>
              <strong>Selection:</strong> Use &quot;Smart Select&quot; to automatically keep the oldest/newest copies.
            </li>
            <li>
              <strong>Delete:</strong> Files are moved to the System Trash for safety.
            </li>
          </ul>
        </section>
        <section>
          <h3>Key Features</h3>
          <div className="help-features">
            {KEY_FEATURES.map((feature) => (
              <div key={feature} className="help-feature">
                {feature}
              </div>
            ))}
          </div>
        </section>
        <div className="help-note" role="note">
          <strong className="caps">Safety First:</strong> Always review your selections before deleting. While files go
          to the trash, system files should be handled with care.
        </div>
        <section>
          <h3>More Information</h3>
          <p>
            For a complete step-by-step guide, please visit our{'\u00a0'}
            <ExternalLink onOpen={links.open} url={HELP_CENTER_URL}>
              online help center
            </ExternalLink>
            .
          </p>
        </section>
        <LinkFailure url={links.failedUrl} />
      </div>
      <footer className="info-dialog-footer">
        <span className="help-contact">
          Need more help? Contact <a href={`mailto:${SUPPORT_EMAIL}`}>{SUPPORT_EMAIL}</a>
        </span>
        <button type="button" className="dark-button" onClick={onClose} data-autofocus>
          Got it
        </button>
      </footer>
    </InfoDialogCard>
  );
}
