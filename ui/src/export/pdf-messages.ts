import type { DuplicateGroup } from '../shared/scan-records';

// What the page and the PDF worker say to each other. The list goes over in
// parts, so no single copy holds up the page; the built file comes back one
// base64 piece at a time, when the page asks for it, to be written as it is.
export type PdfRequest =
  | { kind: 'groups'; groups: DuplicateGroup[] }
  | { kind: 'build'; generatedAt: number; total: number }
  | { kind: 'piece'; index: number };

export type PdfReply =
  | { kind: 'progress'; stage: 'rows' | 'table'; done: number; total: number }
  | { kind: 'done'; pieces: number }
  | { kind: 'piece'; index: number; data: string }
  | { kind: 'failed'; message: string };
