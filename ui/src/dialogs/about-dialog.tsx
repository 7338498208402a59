import { ModalCard } from '../shared/modal-card';
import {
  ABOUT_VERSION_TEXT,
  BLOG_URL,
  LEGAL_NOTICE,
  MAKER_TAGLINE,
  PRODUCT_NAME,
  SUPPORT_EMAIL,
  WEB_SITE_URL,
  withoutScheme,
} from '../shared/settings';
import { DialogHeader } from './dialog-header';
import { ExternalLink, LinkFailure } from './external-link';
import { useLinkOpener } from './use-link-opener';
import './info-dialogs.css';

export function AboutDialog({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  if (!isOpen) return null;
  return <AboutCard onClose={onClose} />;
}

// Mounted while the dialog is open, so a link failure shown once is gone on the next opening.
function AboutCard({ onClose }: { onClose: () => void }) {
  const links = useLinkOpener();
  const rows = [
    { label: 'Version', value: <span>{ABOUT_VERSION_TEXT}</span> },
    {
      label: 'Support',
      value: (
        <ExternalLink onOpen={links.open} url={`mailto:${SUPPORT_EMAIL}`}>
          {SUPPORT_EMAIL}
        </ExternalLink>
      ),
    },
    {
      label: 'Blog',
      value: (
        <ExternalLink onOpen={links.open} url={BLOG_URL}>
          {withoutScheme(BLOG_URL)}
        </ExternalLink>
      ),
    },
    {
      label: 'Official Site',
      value: (
        <ExternalLink onOpen={links.open} url={WEB_SITE_URL}>
          {WEB_SITE_URL}
        </ExternalLink>
      ),
    },
  ];
  return (
    <ModalCard label="About Us" dim={0.4} width={480} layer="window" className="info-dialog about-dialog">
      <DialogHeader title="About Us" onClose={onClose} className="about-header" />
      <div className="about-brand">
        <img src="/logo.png" alt="Corvane logo" width={56} height={56} />
        <div>
          <p className="about-wordmark">
            <span className="wordmark-dark">Cor</span>
            <span className="wordmark-light">vane</span>
            <sup>®</sup>
          </p>
          <p className="about-tagline">{MAKER_TAGLINE}</p>
        </div>
      </div>
      <p className="about-product">{PRODUCT_NAME}</p>
      <dl className="about-rows">
        {rows.map((row) => (
          <div key={row.label} className="about-row">
            <dt>{row.label}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
      <LinkFailure url={links.failedUrl} />
      <footer className="info-dialog-footer">
        <div className="about-legal">
          <span>{LEGAL_NOTICE}</span>
          <span className="caps muted">Powered by Corvane</span>
        </div>
        <button type="button" className="dark-button" onClick={onClose}>
          OK
        </button>
      </footer>
    </ModalCard>
  );
}
