import type { DuplicateGroup } from '../shared/scan-records';

// What the page and the PDF worker say to each other. The list goes over in
// parts, so no single copy holds up the page.
export type PdfRequest =
  { kind: 'groups'; groups: DuplicateGroup[] } | { kind: 'build'; generatedAt: number; total: number };

export type PdfReply =
  | { kind: 'progress'; stage: 'rows' | 'table'; done: number; total: number }
  | { kind: 'done'; bytes: ArrayBuffer }
  | { kind: 'failed'; message: string };
