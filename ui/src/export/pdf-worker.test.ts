import { vi } from 'vitest';
import { dupFile, dupGroup } from '../test/duplicate-groups';
import type { PdfReply, PdfRequest } from './pdf-messages';

// The worker's script run in the test's own global scope: messages go in
// through onmessage and come out through postMessage.
it('builds the PDF from the groups sent in parts, telling its progress on the way', async () => {
  const replies: PdfReply[] = [];
  const done = new Promise<void>((resolve) => {
    vi.spyOn(window, 'postMessage').mockImplementation((message: unknown) => {
      replies.push(message as PdfReply);
      if ((message as PdfReply).kind !== 'progress') resolve();
    });
  });
  await import('./pdf-worker');
  const send = (request: PdfRequest) => window.onmessage?.(new MessageEvent('message', { data: request }));
  const groups = Array.from({ length: 300 }, (_, index) =>
    dupGroup(String(index + 1), [dupFile(`/w/${index}/a.bin`), dupFile(`/w/${index}/b.bin`)]),
  );
  send({ kind: 'groups', groups: groups.slice(0, 200) });
  send({ kind: 'groups', groups: groups.slice(200) });
  send({ kind: 'build', generatedAt: Date.UTC(2026, 0, 2), total: 600 });
  await done;

  const last = replies.at(-1);
  expect(last?.kind).toBe('done');
  const pdf = new TextDecoder('latin1').decode((last as { bytes: ArrayBuffer }).bytes);
  expect(pdf.startsWith('%PDF-')).toBe(true);
  for (const path of ['/w/0/a.bin', '/w/299/b.bin']) expect(pdf).toContain(`(${path}`);
  const progress = replies.filter((reply) => reply.kind === 'progress');
  expect(progress.map((reply) => [reply.stage, reply.done])).toEqual([
    ['rows', 500],
    ['rows', 600],
    ['table', 500],
    ['table', 600],
  ]);
});
