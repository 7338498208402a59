import { strFromU8, strToU8, unzlibSync, zlibSync } from 'fflate';
import { jsPDF } from 'jspdf';
import { autoTable } from 'jspdf-autotable';
import { formatFileSize } from '../shared/format-file-size';
import type { DuplicateFile, DuplicateGroup } from '../shared/scan-records';

export type ExportFormat = 'csv' | 'pdf';

// Progress is reported every this many rows, not per row, to keep repaints few.
const PROGRESS_STEP = 50;

// Called after every PROGRESS_STEP rows and after the last one; awaiting it
// gives the page a chance to repaint.
export type RowProgress = (done: number, total: number) => Promise<void>;

export function reportRowCount(groups: readonly DuplicateGroup[]): number {
  return groups.reduce((count, group) => count + group.files.length, 0);
}

function isProgressStep(done: number, total: number): boolean {
  return done % PROGRESS_STEP === 0 || done === total;
}

export const CSV_HEADER = 'Group ID,Filename,Path,Size,Match Percentage,Method';

// A cell that starts with one of these is read as a formula by spreadsheets,
// quotes or not, so a file named "=HYPERLINK(...)" would run when the report
// is opened.
const FORMULA_START = /^[=+\-@\t\r]/;

// Every value is quoted. A quote inside a value is doubled, so a file name
// holding one cannot end its field early; a value that a spreadsheet would
// take for a formula gets a leading apostrophe inside the quotes, which makes
// it text.
function quoted(value: string): string {
  const text = FORMULA_START.test(value) ? `'${value}` : value;
  return text.includes('"') ? `"${text.replaceAll('"', '""')}"` : `"${text}"`;
}

// A line is its group's id, the file's name, path and size, then the group's
// match and method: the group's parts are quoted once for all its files.
function csvGroupParts(group: DuplicateGroup): [string, string] {
  return [`${quoted(group.id)},`, `,${quoted(group.match_percentage)},${quoted(group.comparison_method)}`];
}

function csvLine([before, after]: [string, string], file: DuplicateFile): string {
  return `${before}${quoted(file.name)},${quoted(file.full_path)},${quoted(String(file.size))}${after}`;
}

// Characters in one piece of a report written in pieces: about a megabyte
// per message to the shell.
export const PIECE_CHARS = 1 << 20;

// Lines joined by a bare line feed, none after the last, cut into pieces of
// about `pieceChars` at line ends: joined, the pieces are the whole text.
// Each piece is made when it is asked for, so one can be written while the
// next is built.
export async function* csvPieces(
  groups: readonly DuplicateGroup[],
  onProgress: RowProgress,
  pieceChars = PIECE_CHARS,
): AsyncGenerator<string, void, undefined> {
  const total = reportRowCount(groups);
  let done = 0;
  let lines = [CSV_HEADER];
  let size = CSV_HEADER.length;
  for (const group of groups) {
    const parts = csvGroupParts(group);
    for (const file of group.files) {
      // A full piece is closed only when another line follows, so the last
      // piece never ends in a line feed.
      if (size >= pieceChars) {
        yield `${lines.join('\n')}\n`;
        lines = [];
        size = 0;
      }
      const line = csvLine(parts, file);
      lines.push(line);
      size += line.length + 1;
      done += 1;
      if (isProgressStep(done, total)) await onProgress(done, total);
    }
  }
  yield lines.join('\n');
}

export const PDF_TITLE = 'Corvane Twinsweep Report';
export const PDF_HEADER = ['ID', 'Filename', 'Full Path', 'Size', 'Match %', 'Method'];

export function pdfRow(group: DuplicateGroup, file: DuplicateFile): string[] {
  const size = file.formatted_size ? file.formatted_size : formatFileSize(file.size);
  return [group.id, file.name, file.full_path, size, group.match_percentage, group.comparison_method];
}

// The rows of a few groups at once: the page makes the table's rows in parts.
export function pdfRows(groups: readonly DuplicateGroup[]): string[][] {
  return groups.flatMap((group) => group.files.map((file) => pdfRow(group, file)));
}

type FilterChain = (data: string, filters: string[]) => { data: string; reverseChain: string };

// A page's text holds one byte per character; fflate turns it into bytes and
// back (latin1), the text 16 KiB at a time.
const pageBytes = (text: string) => strToU8(text, true);
const pageText = (bytes: Uint8Array) => strFromU8(bytes, true);

// Pages packed before the file is written are kept compressed, each under a
// stand-in that is all the page holds until then; a stand-in starts with a
// NUL, which no drawing operator writes. A long list's pages would otherwise
// stay as text (hundreds of megabytes at 100,000 groups) until the end.
const PACKED_PAGE = '\u0000packed page ';
const packedPages = new Map<string, string>();
let packedCount = 0;

function packPage(text: string): string {
  const standIn = `${PACKED_PAGE}${packedCount++}`;
  packedPages.set(standIn, pageText(zlibSync(pageBytes(text))));
  return standIn;
}

// The stand-in's compressed page, taken: each is written once.
function takePacked(standIn: string): string {
  const compressed = packedPages.get(standIn);
  if (compressed === undefined) throw new Error('a packed page of the report was lost');
  packedPages.delete(standIn);
  return compressed;
}

// jsPDF compresses a page with fflate, then turns the bytes back into text by
// adding one character at a time to a growing string: for the thousands of
// pages of a long list, millions of short-lived strings that JavaScriptCore
// reclaims late. The same compression, turned into text in large pieces,
// gives the same bytes; other filters are left to jsPDF. A packed page comes
// as it was compressed, or, with anything drawn on it since or another
// filter, back as text first.
export function compressPagesInPieces(api: { processDataByFilters: FilterChain }): void {
  const jspdfFilters = api.processDataByFilters;
  api.processDataByFilters = (data, filters) => {
    const flate = filters.length === 1 && filters[0] === 'FlateEncode';
    if (data.startsWith(PACKED_PAGE)) {
      const end = data.indexOf('\n');
      const standIn = end < 0 ? data : data.slice(0, end);
      if (flate && end < 0) return { data: takePacked(standIn), reverseChain: '/FlateDecode' };
      data = pageText(unzlibSync(pageBytes(takePacked(standIn)))) + (end < 0 ? '' : data.slice(end));
    }
    if (!flate) return jspdfFilters(data, filters);
    return { data: pageText(zlibSync(pageBytes(data))), reverseChain: '/FlateDecode' };
  };
}
compressPagesInPieces(jsPDF.API as unknown as { processDataByFilters: FilterChain });

// A4 portrait in millimetres with Helvetica: jsPDF's defaults. Page contents
// are compressed, and coordinates written to a thousandth of a point instead
// of sixteen decimals: a long list's file is some fifteen times smaller.
export function startPdf(generatedAt: Date): jsPDF {
  const doc = new jsPDF({ compress: true, floatPrecision: 3 });
  doc.setFontSize(18);
  doc.setTextColor(0);
  doc.text(PDF_TITLE, 14, 22);
  doc.setFontSize(11);
  doc.setTextColor(100);
  doc.text(`Report generated on: ${generatedAt.toLocaleString()}`, 14, 30);
  return doc;
}

// The written file. jsPDF reports a failure inside output() on the console
// and answers nothing; that must not pass for an empty report.
export function pdfBytes(doc: jsPDF): Uint8Array<ArrayBuffer> {
  const written: unknown = doc.output('arraybuffer');
  if (!(written instanceof ArrayBuffer) || written.byteLength === 0) throw new Error('the PDF could not be written');
  return new Uint8Array(written);
}

// Columns sized to their text: ID, size, match and method as wide as their
// longest value, so none breaks inside a word; the file name as wide as its
// longest one, up to FILE_NAME_SHARE of what those leave; the path the rest.
const FILE_NAME_COLUMN = 1;
const PATH_COLUMN = 2;
const FILE_NAME_SHARE = 0.4;
// The path keeps at least this share of the table, however wide the rest.
const PATH_MIN_SHARE = 0.25;

// headerWidths: the header texts' widths; measure: a body text's width. Every
// width is in the document's unit; `padding` is a cell's padding on one side,
// `slack` what a cell gets on top so that rounding never breaks its line.
export function pdfColumnWidths(
  headerWidths: readonly number[],
  rows: readonly (readonly string[])[],
  measure: (text: string) => number,
  layout: { tableWidth: number; padding: number; slack: number },
): number[] {
  // The widest cell of a column, its text measured once per distinct value;
  // stops early once `limit` is reached.
  const widest = (column: number, limit = Infinity) => {
    const seen = new Set<string>();
    let max = headerWidths[column]!;
    for (const row of rows) {
      if (max >= limit) break;
      const text = row[column] ?? '';
      if (seen.has(text)) continue;
      seen.add(text);
      max = Math.max(max, measure(text));
    }
    return max + 2 * layout.padding + layout.slack;
  };
  const widths = headerWidths.map((_, column) =>
    column === FILE_NAME_COLUMN || column === PATH_COLUMN ? 0 : widest(column),
  );
  const fixedTotal = widths.reduce((sum, width) => sum + width, 0);
  const fixedRoom = layout.tableWidth * (1 - PATH_MIN_SHARE);
  // Only when the short columns alone would crowd out the path do they shrink (and wrap).
  const shrink = fixedTotal > fixedRoom ? fixedRoom / fixedTotal : 1;
  const left = layout.tableWidth - fixedTotal * shrink;
  const nameRoom = left * FILE_NAME_SHARE;
  const fileName = Math.min(widest(FILE_NAME_COLUMN, nameRoom), nameRoom);
  return widths.map((width, column) => {
    if (column === FILE_NAME_COLUMN) return fileName;
    if (column === PATH_COLUMN) return left - fileName;
    return width * shrink;
  });
}

// Text widths in the document's current font: the sum of the glyph widths,
// each glyph looked up once. jsPDF's own measure costs tens of microseconds a
// text, too much for every cell of a long list; kerning, which this leaves
// out, moves a text by less than a cell's slack.
function glyphMeasure(doc: jsPDF): (text: string) => number {
  const unitsPerEm = doc.getFontSize() / doc.internal.scaleFactor;
  const glyphs = new Map<number, number>();
  return (text) => {
    let width = 0;
    for (let index = 0; index < text.length; index++) {
      const code = text.charCodeAt(index);
      let glyph = glyphs.get(code);
      if (glyph === undefined) {
        glyph = Number(doc.getCharWidthsArray(String.fromCharCode(code))[0] ?? 0);
        glyphs.set(code, glyph);
      }
      width += glyph;
    }
    return width * unitsPerEm;
  };
}

const PDF_FONT_SIZE = 8;
const POINTS = { margin: 40, padding: 5, slack: 1.5 };
const TABLE_TOP = 35;

// Rows laid out by one table call. The table keeps an object for every cell
// of a call until the next one, so a long list is drawn in slices: with
// JavaScriptCore, the larger the slice the longer its garbage outlives it
// (25,000 groups: 357 MB at the end with 200 rows, 530 MB with 1,000). An
// even number, so the stripes run on unbroken from one slice to the next.
export const ROWS_PER_SLICE = 200;

// jsPDF keeps each page as a list of operator texts until the file is
// written, when it joins them with line feeds and compresses the result.
// Doing both early for the pages done with gives the same file from a few
// kilobytes a page instead of tens of thousands of texts; anything drawn on
// the page later is still added after it.
export function packPages(doc: jsPDF, below = Infinity): void {
  const pages = (doc.internal as unknown as { pages: (string[] | undefined)[] }).pages;
  const end = Math.min(pages.length, below);
  for (let page = 1; page < end; page++) {
    const content = pages[page];
    if (!content || content.length === 0) continue;
    if (content.length === 1 && content[0]!.startsWith(PACKED_PAGE)) continue;
    content.splice(0, content.length, packPage(content.join('\n')));
  }
}

// `onRowDrawn` hears the index of each body row once it is on a page.
export function drawPdfTable(
  doc: jsPDF,
  rows: string[][],
  onRowDrawn?: (index: number) => void,
  rowsPerSlice = ROWS_PER_SLICE,
): void {
  const unitsPerPoint = 1 / doc.internal.scaleFactor;
  const margin = POINTS.margin * unitsPerPoint;
  const padding = POINTS.padding * unitsPerPoint;
  doc.setFontSize(PDF_FONT_SIZE);
  doc.setFont('helvetica', 'bold');
  const headerWidths = PDF_HEADER.map((text) => doc.getTextWidth(text));
  doc.setFont('helvetica', 'normal');
  const widths = pdfColumnWidths(headerWidths, rows, glyphMeasure(doc), {
    tableWidth: doc.internal.pageSize.getWidth() - 2 * margin,
    padding,
    slack: POINTS.slack * unitsPerPoint,
  });
  let top = TABLE_TOP;
  let start = 0;
  do {
    const first = start === 0;
    autoTable(doc, {
      // A slice that goes on from the last one shows the header only on the
      // pages it starts: at the top of a page, never part-way down.
      willDrawPage: (data) => {
        if (!first) data.settings.showHead = data.cursor && data.cursor.y <= margin ? 'everyPage' : 'never';
      },
      // The rest of a row split over two pages comes as a row of index -1.
      didDrawCell: (cell) => {
        if (cell.section === 'body' && cell.column.index === 0 && cell.row.index >= 0) {
          onRowDrawn?.(start + cell.row.index);
        }
      },
      // Heard last at the end of the slice, where the next one begins.
      didDrawPage: (data) => {
        if (data.cursor) top = data.cursor.y;
      },
      startY: top,
      margin,
      head: [PDF_HEADER],
      body: rows.slice(start, start + rowsPerSlice),
      theme: 'striped',
      styles: { fontSize: PDF_FONT_SIZE, textColor: 80, overflow: 'linebreak', cellPadding: padding },
      headStyles: { fillColor: [0, 120, 215], textColor: 255, fontStyle: 'bold', fontSize: PDF_FONT_SIZE },
      columnStyles: Object.fromEntries(widths.map((cellWidth, column) => [column, { cellWidth }])),
    });
    packPages(doc, doc.getCurrentPageInfo().pageNumber);
    start += rowsPerSlice;
  } while (start < rows.length);
  packPages(doc);
}
