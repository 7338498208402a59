import { useEffect, useRef, useState } from 'react';
import { fallbackIconFor, loadIcon } from './icon-cache';
import './file-icon.css';

interface FileIconProps {
  path: string;
  isFolder: boolean;
  fallbackName: string;
  className?: string;
}

// Shows the name's fallback icon at once and swaps in the system icon once the
// element first comes within 50 px of the view.
export function FileIcon({ path, isFolder, fallbackName, className = 'file-icon' }: FileIconProps) {
  const imageRef = useRef<HTMLImageElement>(null);
  const identity = `${isFolder ? 'd' : 'f'}\u0000${path}\u0000${fallbackName}`;
  const [loaded, setLoaded] = useState<{ identity: string; source: string } | null>(null);

  useEffect(() => {
    const element = imageRef.current;
    if (!element) return;
    let wanted = true;
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting)) return;
        observer.disconnect();
        void loadIcon({ path, isFolder, fallbackName }, () => wanted).then((source) => {
          if (wanted && source !== null) setLoaded({ identity, source });
        });
      },
      { rootMargin: '50px' },
    );
    observer.observe(element);
    return () => {
      wanted = false;
      observer.disconnect();
    };
  }, [identity, path, isFolder, fallbackName]);

  const source =
    loaded !== null && loaded.identity === identity ? loaded.source : fallbackIconFor(fallbackName, isFolder);
  return <img ref={imageRef} src={source} alt="icon" className={className} draggable={false} />;
}
