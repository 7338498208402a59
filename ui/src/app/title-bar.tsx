import type { MouseEvent } from 'react';
import { currentWindow } from '@shell';
import { PRODUCT_TITLE } from '../shared/settings';

function logged(action: () => Promise<void>, what: string) {
  return () => {
    action().catch((error: unknown) => console.error(`Failed to ${what} window:`, error));
  };
}

export function TitleBar({ onClose }: { onClose: () => void }) {
  const window = currentWindow();
  // The bar drags the window; its buttons keep their clicks.
  const startDragging = (event: MouseEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('button')) return;
    logged(() => window.startDragging(), 'drag')();
  };
  return (
    // Dragging the window is a pointer gesture only; from the keyboard the
    // window manager moves windows.
    // eslint-disable-next-line jsx-a11y/no-static-element-interactions
    <header className="title-bar" onMouseDown={startDragging}>
      <div className="title-bar-brand">
        <img src="/logo.png" alt="" width={20} height={20} draggable={false} />
        <span className="title-bar-title">{PRODUCT_TITLE}</span>
      </div>
      <div className="title-bar-buttons">
        <span className="title-bar-separator" aria-hidden="true" />
        <button
          type="button"
          className="title-button"
          aria-label="Minimize"
          onClick={logged(() => window.minimize(), 'minimize')}
        >
          —
        </button>
        <button
          type="button"
          className="title-button"
          aria-label="Maximize"
          onClick={logged(() => window.toggleMaximize(), 'maximize')}
        >
          ▢
        </button>
        <button type="button" className="title-button title-button-close" aria-label="Close" onClick={onClose}>
          ✕
        </button>
      </div>
    </header>
  );
}
