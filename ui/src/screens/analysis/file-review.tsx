import { useCallback, useEffect, useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { invokeCommand } from '../../shared/backend';
import type { DuplicateFile } from '../../shared/scan-records';
import { loadPreview, type PreviewImage } from './thumbnail-cache';

export interface FileReview {
  openFile: (file: DuplicateFile) => void;
  revealFile: (file: DuplicateFile) => void;
}

// The reason a command failed with: the backend rejects with the system's
// own text.
const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

// Opening a listed file with its default application and showing it in its
// folder. A refusal or failure goes to the footer like other command errors,
// with the reason the system gave.
export function useFileReview(onError: (message: string) => void): FileReview {
  const run = useCallback(
    async (command: 'open_path' | 'reveal_path', file: DuplicateFile, what: string, failed: string) => {
      try {
        await invokeCommand(command, { path: file.full_path });
      } catch (error) {
        console.error(`Failed to ${what}:`, error);
        onError(`${failed}: ${reasonOf(error)}`);
      }
    },
    [onError],
  );
  return useMemo(
    () => ({
      openFile: (file) => void run('open_path', file, 'open the file', `Failed to open ${file.name}`),
      revealFile: (file) =>
        void run('reveal_path', file, 'show the file in its folder', `Failed to show ${file.name} in its folder`),
    }),
    [run],
  );
}

function RowTool({ label, title, icon, onClick }: { label: string; title: string; icon: string; onClick: () => void }) {
  return (
    <button type="button" className="row-tool" aria-label={label} title={title} onClick={onClick}>
      <svg viewBox="0 0 16 16" aria-hidden="true" focusable="false">
        <path d={icon} />
      </svg>
    </button>
  );
}

const OPEN_ICON = 'M9 2h5v5M14 2 7 9M12 10v4H2V4h4';
const FOLDER_ICON = 'M1.5 3.5h5l1.5 2h6.5v7h-13z';

export function RowTools({ file, review }: { file: DuplicateFile; review: FileReview }) {
  return (
    <span className="row-tools">
      <RowTool label={`Open ${file.full_path}`} title="Open" icon={OPEN_ICON} onClick={() => review.openFile(file)} />
      <RowTool
        label={`Show ${file.full_path} in its folder`}
        title="Show in Folder"
        icon={FOLDER_ICON}
        onClick={() => review.revealFile(file)}
      />
    </span>
  );
}

// Where the row that asked for a preview sits in the window.
export interface PreviewAnchor {
  top: number;
  bottom: number;
  left: number;
}

const GAP = 6;
const FRAME = 8;

// The thumbnail of an image file beside its row, loaded when first asked for.
// Shows nothing while it loads and nothing when the backend has no picture.
// It goes away when the list scrolls, as the row moves from under it.
export function ImagePreview({
  file,
  anchor,
  onDismiss,
}: {
  file: DuplicateFile;
  anchor: PreviewAnchor;
  onDismiss: () => void;
}) {
  const [image, setImage] = useState<{ path: string; preview: PreviewImage | null } | null>(null);

  useEffect(() => {
    let wanted = true;
    void loadPreview(file.full_path).then((preview) => {
      if (wanted) setImage({ path: file.full_path, preview });
    });
    return () => {
      wanted = false;
    };
  }, [file.full_path]);

  useEffect(() => {
    window.addEventListener('scroll', onDismiss, true);
    return () => window.removeEventListener('scroll', onDismiss, true);
  }, [onDismiss]);

  const preview = image?.path === file.full_path ? image.preview : null;
  if (preview === null) return null;
  const height = preview.height + 2 * FRAME;
  const below = anchor.bottom + GAP + height <= window.innerHeight;
  const top = below ? anchor.bottom + GAP : Math.max(0, anchor.top - GAP - height);
  return createPortal(
    <div className="image-preview" role="tooltip" style={{ top, left: anchor.left }}>
      <img src={preview.source} width={preview.width} height={preview.height} alt={`Preview of ${file.name}`} />
    </div>,
    document.body,
  );
}
