// What the page and the PDF worker say to each other. The page sends the
// table's rows in parts, so no single copy holds it up, and only the texts
// the table shows; the built file comes back one base64 piece at a time, when
// the page asks for it, to be written as it is.
export type PdfRequest =
  | { kind: 'rows'; rows: string[][] }
  | { kind: 'build'; generatedAt: number; total: number }
  | { kind: 'piece'; index: number };

export type PdfReply =
  | { kind: 'progress'; done: number; total: number }
  | { kind: 'done'; pieces: number }
  | { kind: 'piece'; index: number; data: string }
  | { kind: 'failed'; message: string };

// Each progress shown redraws the export dialog. Where WebKit composites on a
// software GL (no GPU), a redraw of its blurred backdrop costs over half a
// second of processor time, which the PDF's own work then lacks: at 100,000
// groups, progress every 500 rows or every 500 ms kept the GL threads busy
// all along the build. So the progress of the build, and of the writing, is
// shown at most this often.
export const PDF_PROGRESS_INTERVAL_MS = 1500;

// Tells, at each step, whether its progress is due: always at the last step,
// else once PDF_PROGRESS_INTERVAL_MS has passed since the progress last shown
// (or since the pace was made).
export function pdfProgressPace(): (last: boolean) => boolean {
  let shownAt = performance.now();
  return (last) => {
    const now = performance.now();
    if (!last && now - shownAt < PDF_PROGRESS_INTERVAL_MS) return false;
    shownAt = now;
    return true;
  };
}
