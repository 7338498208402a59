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
    <DropUpMenu
      className="export-menu"
      open={open}
      onToggle={onToggle}
      onClose={onClose}
      label="Export options"
      buttonClassName="export-button"
      buttonContent={
        <>
          <img src={FORMAT_ICONS[format]} alt="" width={16} height={16} />
          {`${format.toUpperCase()} Export`}
        </>
      }
    >
      <DropUpMenuItem icon={FORMAT_ICONS.csv} label="Export as CSV" onSelect={() => onChoose('csv')} />
      <DropUpMenuItem icon={FORMAT_ICONS.pdf} label="Export as PDF" onSelect={() => onChoose('pdf')} />
    </DropUpMenu>
  );
}
