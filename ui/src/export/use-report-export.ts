import { useCallback, useState } from 'react';
import { dialog, fs } from '@shell';
import type { DuplicateGroup } from '../shared/scan-records';
import {
  buildCsv,
  collectPdfRows,
  drawPdfTable,
  reportRowCount,
  startPdf,
  type ExportFormat,
  type RowProgress,
} from './report';

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export interface ExportState {
  open: boolean;
  progress: number;
  status: string;
  total: number;
}

const CLOSED: ExportState = { open: false, progress: 0, status: '', total: 0 };

export function useReportExport(groups: readonly DuplicateGroup[], setErrorMessage: (message: string) => void) {
  const [exportFormat, setExportFormat] = useState<ExportFormat>('csv');
  const [menuOpen, setMenuOpen] = useState(false);
  const [exportState, setExportState] = useState<ExportState>(CLOSED);

  const update = (changes: Partial<ExportState>) => setExportState((state) => ({ ...state, ...changes }));

  const handleExport = useCallback(
    async (format: ExportFormat) => {
      if (groups.length === 0) return;
      const total = reportRowCount(groups);
      const label = format.toUpperCase();
      setExportState({ open: true, progress: 0, status: `Preparing ${label} Export...`, total });
      const rowProgress =
        (verb: string): RowProgress =>
        async (done, count) => {
          update({ progress: (done / count) * 100, status: `${verb}: ${done} of ${count} items...` });
          await pause(1);
        };
      try {
        await pause(300);
        const written =
          format === 'csv'
            ? await exportCsv(groups, rowProgress, update)
            : await exportPdf(groups, rowProgress, update);
        if (written) {
          update({ progress: 100, status: 'Export Complete!' });
          await pause(800);
        }
      } catch (error) {
        console.error('Export error:', error);
        setErrorMessage('Failed to export the list.');
      } finally {
        setExportState(CLOSED);
      }
    },
    [groups, setErrorMessage],
  );

  const chooseFormat = useCallback(
    (format: ExportFormat) => {
      setExportFormat(format);
      setMenuOpen(false);
      void handleExport(format);
    },
    [handleExport],
  );

  return {
    exportFormat,
    menuOpen,
    toggleMenu: useCallback(() => setMenuOpen((open) => !open), []),
    closeMenu: useCallback(() => setMenuOpen(false), []),
    chooseFormat,
    handleExport,
    exportState,
  };
}

type Update = (changes: Partial<ExportState>) => void;

const SAVE_DIALOG_TITLE = 'Save Report';

// Both answer whether a file was written; a cancelled save dialog is no error.
async function exportCsv(
  groups: readonly DuplicateGroup[],
  rowProgress: (verb: string) => RowProgress,
  update: Update,
): Promise<boolean> {
  const text = await buildCsv(groups, rowProgress('Generating CSV'));
  update({ status: 'Saving File...' });
  const target = await dialog.save({
    title: SAVE_DIALOG_TITLE,
    filters: [{ name: 'CSV Documents', extensions: ['csv'] }],
    defaultPath: 'duplicate_report.csv',
  });
  if (!target) return false;
  await fs.writeTextFile(target, text);
  console.log('Exported successfully to', target);
  return true;
}

async function exportPdf(
  groups: readonly DuplicateGroup[],
  rowProgress: (verb: string) => RowProgress,
  update: Update,
): Promise<boolean> {
  const doc = startPdf(new Date());
  update({ status: 'Organizing PDF Data...' });
  const rows = await collectPdfRows(groups, rowProgress('Preparing PDF'));
  update({ status: 'Building PDF Table (This may take a moment)...' });
  await pause(100);
  drawPdfTable(doc, rows);
  const target = await dialog.save({
    title: SAVE_DIALOG_TITLE,
    filters: [{ name: 'PDF Documents', extensions: ['pdf'] }],
    defaultPath: 'duplicate_report.pdf',
  });
  if (!target) return false;
  update({ status: 'Finalizing PDF File...' });
  await fs.writeFile(target, new Uint8Array(doc.output('arraybuffer')));
  console.log('PDF exported successfully to', target);
  return true;
}
