import { ModalCard, ModalTitle } from '../shared/modal-card';
import { FORMAT_ICONS } from './export-menu';
import type { ExportFormat } from './report';
import { ProgressBar } from '../shared/progress-bar';
import './export.css';

export interface ExportProgressDialogProps {
  isOpen: boolean;
  progress: number;
  status: string;
  totalItems: number;
  format: ExportFormat;
}

export function ExportProgressDialog({ isOpen, progress, status, totalItems, format }: ExportProgressDialogProps) {
  if (!isOpen) return null;
  return (
    <ModalCard dim={0.6} width={400} layer="dialog">
      <div className="export-dialog-body">
        <div className="export-dialog-tile">
          <div className="export-dialog-fill" style={{ width: `${progress}%` }} />
          <img src={format === 'csv' ? FORMAT_ICONS.csv : FORMAT_ICONS.pdf} alt="" width={32} height={32} />
        </div>
        <ModalTitle className="export-dialog-title">Exporting Results...</ModalTitle>
        <p className="export-dialog-status" role="status">
          {status}
        </p>
        <div className="export-dialog-counts">
          <span>{`Progress: ${Math.floor(progress)}%`}</span>
          <span className="export-dialog-items">{`${Math.round((progress / 100) * totalItems)} / ${totalItems}`}</span>
        </div>
        <ProgressBar label="Export progress" value={progress} className="export-dialog" />
        <p className="export-dialog-note">Please do not close the application while export is in progress.</p>
      </div>
    </ModalCard>
  );
}
