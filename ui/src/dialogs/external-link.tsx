import type { ReactNode } from 'react';

// A link that the system's default program opens; the page itself never
// navigates away.
export function ExternalLink({
  url,
  onOpen,
  children,
  className,
}: {
  url: string;
  onOpen: (url: string) => Promise<void>;
  children: ReactNode;
  className?: string;
}) {
  return (
    <a
      href={url}
      className={className}
      onClick={(event) => {
        event.preventDefault();
        void onOpen(url);
      }}
    >
      {children}
    </a>
  );
}

// What a person sees when a link could not be opened: the address, to open by hand.
export function LinkFailure({ url }: { url: string | null }) {
  if (url === null) return null;
  const address = url.replace(/^mailto:/, '');
  return (
    <p className="link-failure" role="alert">
      Could not open <span className="link-failure-address">{address}</span>: no program on this system took it. Copy
      the address to open it yourself.
    </p>
  );
}
