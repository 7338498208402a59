import { useEffect } from 'react';
import { currentWindow, path } from '@shell';

const WINDOW_SIZE = { width: 800, height: 600 };
const RAISE_MS = 2000;

async function attempt(step: () => Promise<void>): Promise<void> {
  try {
    await step();
  } catch (error) {
    console.error('Window setup step failed:', error);
  }
}

// Takes the window over once the page is shown: size, place and raise it
// (then marks the root element \`data-window-placed\`), resolve the default
// move destination, and keep the web view's own context menu away.
export function useWindowSetup(setDestinationFolder: (folder: string) => void): void {
  useEffect(() => {
    const window = currentWindow();
    let raiseTimer: ReturnType<typeof setTimeout> | null = null;
    let disposed = false;

    void (async () => {
      await attempt(() => window.setResizable(true));
      await attempt(() => window.setMinSize(null));
      await attempt(() => window.setMaxSize(null));
      await attempt(() => window.setSize(WINDOW_SIZE));
      await attempt(() => window.setMinSize(WINDOW_SIZE));
      await attempt(() => window.setMaxSize(null));
      await attempt(() => window.center());
      await attempt(() => window.setAlwaysOnTop(true));
      if (disposed) {
        await attempt(() => window.setAlwaysOnTop(false));
        return;
      }
      // Said on the page for whatever drives the window from outside (the
      // end-to-end tests): a size or place set before this would be undone
      // by the steps above.
      document.documentElement.dataset.windowPlaced = '';
      raiseTimer = setTimeout(() => {
        raiseTimer = null;
        void attempt(() => window.setAlwaysOnTop(false));
      }, RAISE_MS);
    })();

    void (async () => {
      try {
        const desktop = await path.desktopDir();
        const folder = await path.join(desktop, 'Duplicate Files');
        if (!disposed) setDestinationFolder(folder);
      } catch (error) {
        console.error('Failed to get desktop dir', error);
      }
    })();

    const suppressMenu = (event: Event) => event.preventDefault();
    document.addEventListener('contextmenu', suppressMenu);

    return () => {
      disposed = true;
      delete document.documentElement.dataset.windowPlaced;
      document.removeEventListener('contextmenu', suppressMenu);
      if (raiseTimer !== null) {
        clearTimeout(raiseTimer);
        void attempt(() => window.setAlwaysOnTop(false));
      }
    };
  }, [setDestinationFolder]);
}
