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
