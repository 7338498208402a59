import type { ReactNode } from 'react';
import { openUrl } from '../shared/open-url';

// A link that the system's default program opens; the page itself never
// navigates away.
export function ExternalLink({ url, children, className }: { url: string; children: ReactNode; className?: string }) {
  return (
    <a
      href={url}
      className={className}
      onClick={(event) => {
        event.preventDefault();
        void openUrl(url);
      }}
    >
      {children}
    </a>
  );
}
