import { useCallback, useState } from 'react';
import { dialog, fs } from '@shell';
import type { DuplicateGroup } from '../shared/scan-records';
import { pdfProgressPace, type PdfReply, type PdfRequest } from './pdf-messages';
import {
  csvPieces,
  drawPdfTable,
  pdfBytes,
  pdfRows,
  reportRowCount,
  startPdf,
  type ExportFormat,
  type RowProgress,
} from './report';
import { base64PieceCount, base64Pieces, writeInPieces, type Pieces } from './write-pieces';

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// The page is given a moment to draw the progress at most this often: a
// pause for every 50 rows would make a list of 100,000 files take seconds.
const PROGRESS_INTERVAL_MS = 40;
// Groups whose rows are made at once, and go to the PDF worker in one message.
const GROUPS_PER_PART = 2000;
// Long enough for the page to draw the export dialog before the work starts.
const FRAME_MS = 16;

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
      let shownAt = -Infinity;
      const rowProgress =
        (verb: string): RowProgress =>
        async (done, count) => {
          if (done < count && performance.now() - shownAt < PROGRESS_INTERVAL_MS) return;
          update({ progress: (done / count) * 100, status: `${verb}: ${done} of ${count} items...` });
          await pause(1);
          shownAt = performance.now();
        };
      try {
        await pause(FRAME_MS);
        const written =
          format === 'csv' ? await exportCsv(groups, rowProgress) : await exportPdf(groups, rowProgress, update);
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
// The CSV is cheap to build: its place is asked for first, then each piece is
// built while the one before is written.
async function exportCsv(
  groups: readonly DuplicateGroup[],
  rowProgress: (verb: string) => RowProgress,
): Promise<boolean> {
  const target = await dialog.save({
    title: SAVE_DIALOG_TITLE,
    filters: [{ name: 'CSV Documents', extensions: ['csv'] }],
    defaultPath: 'duplicate_report.csv',
  });
  if (!target) return false;
  await writeInPieces(
    target,
    csvPieces(groups, rowProgress('Generating CSV')),
    (path, piece, options) => fs.writeTextFile(path, piece, options),
    () => {},
  );
  console.log('Exported successfully to', target);
  return true;
}

// The built PDF, read in `count` base64 pieces; closed once written or abandoned.
interface BuiltPdf {
  count: number;
  pieces: Pieces;
  close(): void;
}

// The table's rows, made GROUPS_PER_PART groups at a time, the progress shown
// and the page given a turn between parts.
async function* pdfRowParts(groups: readonly DuplicateGroup[], preparing: RowProgress) {
  const total = reportRowCount(groups);
  let made = 0;
  for (let start = 0; start < groups.length; start += GROUPS_PER_PART) {
    const rows = pdfRows(groups.slice(start, start + GROUPS_PER_PART));
    yield rows;
    made += rows.length;
    await preparing(made, total);
    await pause(0);
  }
}

// The PDF, built in a worker where the page has workers (the application),
// else on the page's own thread (tests). The worker keeps the file and hands
// it over a piece at a time, so the page never holds or encodes all of it.
async function buildPdf(
  groups: readonly DuplicateGroup[],
  rowProgress: (verb: string) => RowProgress,
  update: Update,
): Promise<BuiltPdf> {
  update({ status: 'Organizing PDF Data...' });
  const rowParts = pdfRowParts(groups, rowProgress('Preparing PDF'));
  if (typeof Worker === 'undefined') {
    const doc = startPdf(new Date());
    const rows: string[][] = [];
    for await (const part of rowParts) for (const row of part) rows.push(row);
    update({ status: 'Building PDF Table (This may take a moment)...' });
    await pause(100);
    drawPdfTable(doc, rows);
    const bytes = pdfBytes(doc);
    return { count: base64PieceCount(bytes.length), pieces: base64Pieces(bytes), close: () => {} };
  }
  const worker = new Worker(new URL('./pdf-worker.ts', import.meta.url), { type: 'module' });
  const waiting = new Map<number, { resolve: (data: string) => void; reject: (error: Error) => void }>();
  // Once the worker has failed, no piece will come.
  let failure: Error | null = null;
  try {
    const built = new Promise<number>((resolve, reject) => {
      const fail = (error: Error) => {
        failure = error;
        reject(error);
        for (const piece of waiting.values()) piece.reject(error);
        waiting.clear();
      };
      worker.onmessage = (event: MessageEvent<PdfReply>) => {
        const reply = event.data;
        if (reply.kind === 'done') resolve(reply.pieces);
        else if (reply.kind === 'piece') {
          waiting.get(reply.index)?.resolve(reply.data);
          waiting.delete(reply.index);
        } else if (reply.kind === 'failed') fail(new Error(reply.message));
        else {
          update({
            progress: (reply.done / reply.total) * 100,
            status: 'Building PDF Table (This may take a moment)...',
          });
        }
      };
      worker.onerror = (event) => fail(new Error(`the PDF worker failed: ${event.message}`));
    });
    const send = (request: PdfRequest) => worker.postMessage(request);
    for await (const rows of rowParts) send({ kind: 'rows', rows });
    send({ kind: 'build', generatedAt: Date.now(), total: reportRowCount(groups) });
    const count = await built;
    const read = (index: number) =>
      new Promise<string>((resolve, reject) => {
        if (failure) {
          reject(failure);
          return;
        }
        waiting.set(index, { resolve, reject });
        send({ kind: 'piece', index });
      });
    async function* pieces() {
      for (let index = 0; index < count; index++) yield await read(index);
    }
    return { count, pieces: pieces(), close: () => worker.terminate() };
  } catch (error) {
    worker.terminate();
    throw error;
  }
}

async function exportPdf(
  groups: readonly DuplicateGroup[],
  rowProgress: (verb: string) => RowProgress,
  update: Update,
): Promise<boolean> {
  const pdf = await buildPdf(groups, rowProgress, update);
  try {
    const target = await dialog.save({
      title: SAVE_DIALOG_TITLE,
      filters: [{ name: 'PDF Documents', extensions: ['pdf'] }],
      defaultPath: 'duplicate_report.pdf',
    });
    if (!target) return false;
    update({ progress: 0, status: 'Finalizing PDF File...' });
    const due = pdfProgressPace();
    await writeInPieces(
      target,
      pdf.pieces,
      (path, piece, options) => fs.writeBase64File(path, piece, options),
      (done) => {
        if (!due(done >= pdf.count)) return;
        update({ progress: (done / pdf.count) * 100, status: `Writing PDF File: ${done} of ${pdf.count} parts...` });
      },
    );
    console.log('PDF exported successfully to', target);
    return true;
  } finally {
    pdf.close();
  }
}
