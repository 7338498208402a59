import { vi } from 'vitest';
import { dupFile, dupGroup } from '../test/duplicate-groups';
import { pdfContent } from '../test/pdf-content';
import { PDF_PROGRESS_INTERVAL_MS, type PdfReply, type PdfRequest } from './pdf-messages';
import { pdfRows } from './report';

// The worker's script run in the test's own global scope: messages go in
// through onmessage and come out through postMessage.
it('builds the PDF from the rows sent in parts, telling its progress, and hands it over in base64 pieces', async () => {
  // A clock that moves 60 % of the interval each time it is read (at the start
  // and every 100 rows): progress goes out at every second reading, and at
  // the last row.
  let clock = 0;
  vi.spyOn(performance, 'now').mockImplementation(() => (clock += PDF_PROGRESS_INTERVAL_MS * 0.6));
  const replies: PdfReply[] = [];
  let answered: (() => void) | null = null;
  vi.spyOn(window, 'postMessage').mockImplementation((message: unknown) => {
    replies.push(message as PdfReply);
    if ((message as PdfReply).kind !== 'progress') answered?.();
  });
  await import('./pdf-worker');
  const send = (request: PdfRequest) =>
    new Promise<PdfReply>((resolve) => {
      answered = () => resolve(replies.at(-1)!);
      window.onmessage?.(new MessageEvent('message', { data: request }));
    });
  // Folder names that hardly compress: over a megabyte of file even so.
  let seed = 1;
  const noise = (length: number) =>
    Array.from({ length }, () => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'[seed % 62];
    }).join('');
  const groups = Array.from({ length: 300 }, (_, index) => {
    const folder = `/w/${index}/${noise(2000)}`;
    return dupGroup(String(index + 1), [dupFile(`${folder}/a.bin`), dupFile(`${folder}/b.bin`)]);
  });
  void send({ kind: 'rows', rows: pdfRows(groups.slice(0, 200)) });
  void send({ kind: 'rows', rows: pdfRows(groups.slice(200)) });
  const done = await send({ kind: 'build', generatedAt: Date.UTC(2026, 0, 2), total: 600 });

  // More than one piece.
  expect(done).toMatchObject({ kind: 'done' });
  const count = (done as { pieces: number }).pieces;
  expect(count).toBeGreaterThan(1);
  let pdf = '';
  for (let index = 0; index < count; index++) {
    const piece = await send({ kind: 'piece', index });
    expect(piece).toMatchObject({ kind: 'piece', index });
    pdf += atob((piece as { data: string }).data);
  }
  expect(pdf.startsWith('%PDF-')).toBe(true);
  expect(pdf.trimEnd().endsWith('%%EOF')).toBe(true);
  const content = pdfContent(pdf);
  for (const path of ['/w/0/', '/w/299/']) expect(content).toContain(`(${path}`);
  expect(content).toContain('/a.bin) Tj');
  const progress = replies.filter((reply) => reply.kind === 'progress');
  expect(progress.map((reply) => reply.done)).toEqual([200, 400, 600]);
});
