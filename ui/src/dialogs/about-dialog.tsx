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
import { InfoDialogCard } from './dialog-header';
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
    <InfoDialogCard title="About Us" kind="about" width={480} onClose={onClose}>
      <div className="about-brand">
        <img src="/logo.png" alt="Corvane logo" width={56} height={56} />
        <div>
          {/* The maker's logotype, in its own colours: an image with a name,
              not running text. */}
          <svg className="about-wordmark" role="img" aria-label="Corvane®" viewBox="0 0 136 36" width={136} height={36}>
            <text x="0" y="29" textLength="122" lengthAdjust="spacingAndGlyphs">
              <tspan className="wordmark-dark">Cor</tspan>
              <tspan className="wordmark-light">vane</tspan>
            </text>
            <text x="125" y="14" className="wordmark-mark">
              ®
            </text>
          </svg>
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
        <button type="button" className="dark-button" onClick={onClose} data-autofocus>
          OK
        </button>
      </footer>
    </InfoDialogCard>
  );
}
