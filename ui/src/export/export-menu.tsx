import { DropUpMenu, DropUpMenuItem } from '../shared/drop-up-menu';
import type { ExportFormat } from './report';
import './export.css';

export const FORMAT_ICONS: Record<ExportFormat, string> = { csv: '/csv.svg', pdf: '/pdf.svg' };

export interface ExportMenuProps {
  format: ExportFormat;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onChoose: (format: ExportFormat) => void;
}

export function ExportMenu({ format, open, onToggle, onClose, onChoose }: ExportMenuProps) {
  return (
    <div className="export-menu">
      <DropUpMenu open={open} onClose={onClose} label="Export options">
        <DropUpMenuItem icon={FORMAT_ICONS.csv} label="Export as CSV" onSelect={() => onChoose('csv')} />
        <DropUpMenuItem icon={FORMAT_ICONS.pdf} label="Export as PDF" onSelect={() => onChoose('pdf')} />
      </DropUpMenu>
      <button type="button" className="export-button" onClick={onToggle} aria-haspopup="menu" aria-expanded={open}>
        <img src={FORMAT_ICONS[format]} alt="" width={16} height={16} />
        {`${format.toUpperCase()} Export`}
        <span className={`chevron${open ? ' chevron-open' : ''}`} aria-hidden="true">
          ▼
        </span>
      </button>
    </div>
  );
}
