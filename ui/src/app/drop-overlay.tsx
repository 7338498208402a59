import type { DragKind } from './use-drop-import';

export function DropOverlay({ kind }: { kind: DragKind }) {
  const folder = kind === 'folder';
  const heading = `Drop to Import ${folder ? 'Folder' : 'Files'}`;
  return (
    <div className="drop-overlay" role="dialog" aria-modal="true" aria-label={heading}>
      <div className="drop-overlay-frame">
        <img
          src={folder ? '/upload-folder.svg' : '/file-upload.svg'}
          alt=""
          width={64}
          height={64}
          className="drop-overlay-icon"
        />
        <h2 className="drop-overlay-heading">{heading}</h2>
        <p className="drop-overlay-line">
          {folder ? 'Scanning directories for duplicates' : 'Comparing individual files'}
        </p>
      </div>
    </div>
  );
}
