// Builds the PDF report off the page's thread: the table of a large list
// takes minutes, during which the page must stay responsive.
import { pdfProgressPace, type PdfReply, type PdfRequest } from './pdf-messages';
import { drawPdfTable, pdfBytes, startPdf } from './report';
import { base64Piece, base64PieceCount } from './write-pieces';

// Progress goes out at the pace of pdfProgressPace, whatever the speed of the
// build; the clock is read every few rows.
const ROWS_PER_CLOCK_CHECK = 100;

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PdfRequest>) => void) | null;
  postMessage: (message: PdfReply, transfer?: Transferable[]) => void;
};
const rows: string[][] = [];
// The built file, kept until the page has read it and ends the worker.
let built = new Uint8Array(0);

function build(generatedAt: number, total: number): void {
  const doc = startPdf(new Date(generatedAt));
  const due = pdfProgressPace();
  drawPdfTable(doc, rows, (index) => {
    const done = index + 1;
    const last = done === total;
    if (!last && done % ROWS_PER_CLOCK_CHECK !== 0) return;
    if (due(last)) scope.postMessage({ kind: 'progress', done, total });
  });
  rows.length = 0;
  built = pdfBytes(doc);
  scope.postMessage({ kind: 'done', pieces: base64PieceCount(built.length) });
}

scope.onmessage = (event) => {
  const request = event.data;
  if (request.kind === 'rows') {
    for (const row of request.rows) rows.push(row);
    return;
  }
  if (request.kind === 'piece') {
    scope.postMessage({ kind: 'piece', index: request.index, data: base64Piece(built, request.index) });
    return;
  }
  try {
    build(request.generatedAt, request.total);
  } catch (error) {
    scope.postMessage({ kind: 'failed', message: error instanceof Error ? error.message : String(error) });
  }
};
