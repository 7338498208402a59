import type { UnlistenFn } from '@shell';

// Starts a shell subscription from an effect and gives the effect's cleanup.
// A subscription that finishes setting up after the cleanup ran is released at
// once, so an unmounted component never keeps a listener.
export function subscribeForEffect(subscribe: () => Promise<UnlistenFn>, failure: string): () => void {
  let release: UnlistenFn | null = null;
  let disposed = false;
  subscribe().then(
    (unlisten) => {
      if (disposed) unlisten();
      else release = unlisten;
    },
    (error: unknown) => console.error(failure, error),
  );
  return () => {
    disposed = true;
    release?.();
  };
}
