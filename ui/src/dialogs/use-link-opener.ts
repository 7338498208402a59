import { useCallback, useState } from 'react';
import { openUrl } from '../shared/open-url';

// Opens links through the system's default program and remembers the last
// one that could not be opened, so the dialog can say so.
export function useLinkOpener() {
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const open = useCallback(async (url: string) => {
    setFailedUrl(null);
    if (!(await openUrl(url))) setFailedUrl(url);
  }, []);
  return { open, failedUrl };
}
