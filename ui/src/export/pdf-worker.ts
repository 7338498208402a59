// Builds the PDF report off the page's thread: the table of a large list
// takes minutes, during which the page must stay responsive.
import type { DuplicateGroup } from '../shared/scan-records';
import type { PdfReply, PdfRequest } from './pdf-messages';
import { collectPdfRows, drawPdfTable, startPdf } from './report';
import { base64Piece, base64PieceCount } from './write-pieces';

// Rows between two progress messages: the page redraws on each.
const PROGRESS_STEP = 500;

function tell(stage: 'rows' | 'table', done: number, total: number): void {
  if (done % PROGRESS_STEP === 0 || done === total) scope.postMessage({ kind: 'progress', stage, done, total });
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PdfRequest>) => void) | null;
  postMessage: (message: PdfReply, transfer?: Transferable[]) => void;
};
const groups: DuplicateGroup[] = [];
// The built file, kept until the page has read it and ends the worker.
let built = new Uint8Array(0);

async function build(generatedAt: number, total: number): Promise<void> {
  const doc = startPdf(new Date(generatedAt));
  const rows = await collectPdfRows(groups, (done, count) => {
    tell('rows', done, count);
    return Promise.resolve();
  });
  drawPdfTable(doc, rows, (index) => tell('table', index + 1, total));
  built = new Uint8Array(doc.output('arraybuffer'));
  groups.length = 0;
  scope.postMessage({ kind: 'done', pieces: base64PieceCount(built.length) });
}

scope.onmessage = (event) => {
  const request = event.data;
  if (request.kind === 'groups') {
    for (const group of request.groups) groups.push(group);
    return;
  }
  if (request.kind === 'piece') {
    scope.postMessage({ kind: 'piece', index: request.index, data: base64Piece(built, request.index) });
    return;
  }
  build(request.generatedAt, request.total).catch((error: unknown) => {
    scope.postMessage({ kind: 'failed', message: error instanceof Error ? error.message : String(error) });
  });
};
