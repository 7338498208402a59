// A PDF's operators as text, for tests: every compressed stream inflated,
// everything else as written.
import { inflateSync } from 'node:zlib';

const COMPRESSED_STREAM = /<<\n\/Length (\d+)\n\/Filter \/FlateDecode\n>>\nstream\n/g;

export function pdfContent(pdf: string): string {
  const stream = new RegExp(COMPRESSED_STREAM);
  let text = '';
  let at = 0;
  for (let found = stream.exec(pdf); found; found = stream.exec(pdf)) {
    const start = found.index + found[0].length;
    const end = start + Number(found[1]);
    text += pdf.slice(at, start) + inflateSync(Buffer.from(pdf.slice(start, end), 'latin1')).toString('latin1');
    at = end;
    stream.lastIndex = end;
  }
  return text + pdf.slice(at);
}

// Every compressed stream inflated, in the order written: with the standard
// fonts a report uses, its pages' contents.
export function pdfStreams(pdf: string): string[] {
  const stream = new RegExp(COMPRESSED_STREAM);
  const streams: string[] = [];
  for (let found = stream.exec(pdf); found; found = stream.exec(pdf)) {
    const start = found.index + found[0].length;
    streams.push(inflateSync(Buffer.from(pdf.slice(start, start + Number(found[1])), 'latin1')).toString('latin1'));
  }
  return streams;
}

// Each page's drawn texts, filled boxes and fill colours in order, with their
// positions: what a reader sees of the page.
export function pdfPageMarks(pages: readonly string[]): string[][] {
  return pages.map(
    (page) => page.match(/[\d.-]+ [\d.-]+ Td\n\(.*\) Tj|[\d.-]+ [\d.-]+ [\d.-]+ [\d.-]+ re|^[\d.]+ g$/gm) ?? [],
  );
}
