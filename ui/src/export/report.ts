import { jsPDF } from 'jspdf';
import { autoTable } from 'jspdf-autotable';
import { formatFileSize } from '../shared/format-file-size';
import type { DuplicateFile, DuplicateGroup } from '../shared/scan-records';

export type ExportFormat = 'csv' | 'pdf';

// Progress is reported every this many rows, not per row, to keep repaints few.
const PROGRESS_STEP = 50;

// Called after every PROGRESS_STEP rows and after the last one; awaiting it
// gives the page a chance to repaint.
export type RowProgress = (done: number, total: number) => Promise<void>;

export function reportRowCount(groups: readonly DuplicateGroup[]): number {
  return groups.reduce((count, group) => count + group.files.length, 0);
}

async function mapRows<T>(
  groups: readonly DuplicateGroup[],
  toRow: (group: DuplicateGroup, file: DuplicateFile) => T,
  onProgress: RowProgress,
): Promise<T[]> {
  const total = reportRowCount(groups);
  const rows: T[] = [];
  for (const group of groups) {
    for (const file of group.files) {
      rows.push(toRow(group, file));
      if (rows.length % PROGRESS_STEP === 0 || rows.length === total) await onProgress(rows.length, total);
    }
  }
  return rows;
}

export const CSV_HEADER = 'Group ID,Filename,Path,Size,Match Percentage,Method';

// Every value is quoted. A quote inside a value is doubled, so a file name
// holding one cannot end its field early.
function quoted(value: string): string {
  return `"${value.replaceAll('"', '""')}"`;
}

export function csvLine(group: DuplicateGroup, file: DuplicateFile): string {
  return [group.id, file.name, file.full_path, String(file.size), group.match_percentage, group.comparison_method]
    .map(quoted)
    .join(', ');
}

// Lines joined by a bare line feed, none after the last.
export async function buildCsv(groups: readonly DuplicateGroup[], onProgress: RowProgress): Promise<string> {
  const lines = await mapRows(groups, csvLine, onProgress);
  return [CSV_HEADER, ...lines].join('\n');
}

export const PDF_TITLE = 'Corvane Twinsweep Report';
export const PDF_HEADER = ['ID', 'Filename', 'Full Path', 'Size', 'Match %', 'Method'];

export function pdfRow(group: DuplicateGroup, file: DuplicateFile): string[] {
  const size = file.formatted_size ? file.formatted_size : formatFileSize(file.size);
  return [group.id, file.name, file.full_path, size, group.match_percentage, group.comparison_method];
}

export function collectPdfRows(groups: readonly DuplicateGroup[], onProgress: RowProgress): Promise<string[][]> {
  return mapRows(groups, pdfRow, onProgress);
}

// A4 portrait in millimetres with Helvetica: jsPDF's defaults.
export function startPdf(generatedAt: Date): jsPDF {
  const doc = new jsPDF();
  doc.setFontSize(18);
  doc.setTextColor(0);
  doc.text(PDF_TITLE, 14, 22);
  doc.setFontSize(11);
  doc.setTextColor(100);
  doc.text(`Report generated on: ${generatedAt.toLocaleString()}`, 14, 30);
  return doc;
}

// `onRowDrawn` hears the index of each body row once it is on a page.
export function drawPdfTable(doc: jsPDF, rows: string[][], onRowDrawn?: (index: number) => void): void {
  autoTable(doc, {
    didDrawCell: (cell) => {
      if (cell.section === 'body' && cell.column.index === 0) onRowDrawn?.(cell.row.index);
    },
    startY: 35,
    head: [PDF_HEADER],
    body: rows,
    theme: 'striped',
    styles: { fontSize: 8, textColor: 80, overflow: 'linebreak' },
    headStyles: { fillColor: [0, 120, 215], textColor: 255, fontStyle: 'bold', fontSize: 8 },
    columnStyles: { 2: { cellWidth: 60 } },
  });
}
