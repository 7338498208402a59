import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DuplicateGroup } from '../shared/scan-records';
import { dialog, fs } from '../test/fake-shell';
import { dupFile, dupGroup } from '../test/duplicate-groups';
import { ExportMenu } from './export-menu';
import { ExportProgressDialog } from './export-progress-dialog';
import { inflateSync } from 'node:zlib';
import { pdfContent, pdfPageMarks, pdfStreams } from '../test/pdf-content';
import {
  compressPagesInPieces,
  csvPieces,
  CSV_HEADER,
  drawPdfTable,
  packPages,
  pdfBytes,
  pdfColumnWidths,
  startPdf,
} from './report';
import { useReportExport } from './use-report-export';

const noProgress = () => Promise.resolve();

// The whole text the export writes, piece by piece, for `groups`.
async function csvText(groups: readonly DuplicateGroup[]): Promise<string> {
  let text = '';
  for await (const piece of csvPieces(groups, noProgress)) text += piece;
  return text;
}

describe('CSV report', () => {
  it('writes the header bare and every value quoted, joined by a plain comma', async () => {
    const group = dupGroup('3', [dupFile('C:\\data\\a.txt', 1024), dupFile('C:\\data\\b.txt', 1024)]);
    group.files[0] = { ...group.files[0]!, name: 'a.txt', full_path: 'C:\\data\\a.txt' };
    const lines = (await csvText([group])).split('\n');
    expect(lines[0]).toBe('Group ID,Filename,Path,Size,Match Percentage,Method');
    expect(lines[1]).toBe('"3","a.txt","C:\\data\\a.txt","1024","100%","Byte-by-Byte (SHA-256)"');
  });

  it('has one line per file, no final line feed, and keeps commas and quotes inside their field', async () => {
    const groups = [
      dupGroup('1', [dupFile('/d/x,y.txt', 5), dupFile('/d/say "hi".txt', 5)], 'quick'),
      dupGroup('2', [dupFile('/e/a', 0), dupFile('/e/b', 0)]),
    ];
    const csv = await csvText(groups);
    expect(csv.split('\n')).toEqual([
      CSV_HEADER,
      '"1","x,y.txt","/d/x,y.txt","5","Potentially 90%","Size & Name Meta Match"',
      '"1","say ""hi"".txt","/d/say ""hi"".txt","5","Potentially 90%","Size & Name Meta Match"',
      '"2","a","/e/a","0","100%","Byte-by-Byte (SHA-256)"',
      '"2","b","/e/b","0","100%","Byte-by-Byte (SHA-256)"',
    ]);
    expect(csv.endsWith('\n')).toBe(false);
  });

  it.each([
    ['=HYPERLINK("evil.example","y").txt', '"\'=HYPERLINK(""evil.example"",""y"").txt"'],
    ['+1.txt', '"\'+1.txt"'],
    ['-rf.txt', '"\'-rf.txt"'],
    ['@SUM(A1).txt', '"\'@SUM(A1).txt"'],
    ['\tcmd.txt', '"\'\tcmd.txt"'],
    ['\rcmd.txt', '"\'\rcmd.txt"'],
    ['a=b.txt', '"a=b.txt"'],
    ["'quoted.txt", '"\'quoted.txt"'],
  ])('writes the name %j so that no spreadsheet reads it as a formula: %s', async (name, cell) => {
    const group = dupGroup('1', [dupFile(`/d/${name}`, 5), dupFile('/e/copy', 5)]);
    const [, line] = (await csvText([group])).split('\n');
    // The cell of the name, and of the path when it starts with the name.
    expect(line).toBe(`"1",${cell},"/d/${name.replaceAll('"', '""')}","5","100%","Byte-by-Byte (SHA-256)"`);
  });

  it('guards every column, the path and the group texts too', async () => {
    const group = { ...dupGroup('-1', [dupFile('@x', 5)]), match_percentage: '+90%', comparison_method: '=Method' };
    const [, line] = (await csvText([group])).split('\n');
    expect(line).toBe(`"'-1","'@x","'@x","5","'+90%","'=Method"`);
  });
});

describe('PDF column widths', () => {
  // One unit per character; 1 of padding each side and no slack, so a
  // column fits its longest text at length + 2.
  const layout = { tableWidth: 200, padding: 1, slack: 0 };
  const header = ['ID', 'Filename', 'Full Path', 'Size', 'Match %', 'Method'];
  const headerWidths = header.map((text) => text.length);
  const row = (name: string, method = 'Byte-by-Byte (SHA-256)') => [
    '12',
    name,
    `/data/${name}`,
    '1.50 KB',
    '100%',
    method,
  ];
  const widths = (rows: string[][], tableWidth = layout.tableWidth) =>
    pdfColumnWidths(headerWidths, rows, (text) => text.length, { ...layout, tableWidth });

  it.each([
    {
      what: 'a short name keeps its own width and the path takes the rest',
      rows: [row('a.txt'), row('holiday-2023 (1).jpg')],
      expected: [4, 22, 200 - 4 - 22 - 9 - 9 - 24, 9, 9, 24],
    },
    {
      what: 'a long name stops at 40 % of what the short columns leave',
      rows: [row('x'.repeat(150))],
      expected: [4, (200 - 46) * 0.4, (200 - 46) * 0.6, 9, 9, 24],
    },
    {
      what: 'short columns too wide for the page shrink so the path keeps a quarter',
      rows: [row('a', 'm'.repeat(298))],
      expected: [(4 * 150) / 322, 10, 40, (9 * 150) / 322, (9 * 150) / 322, (300 * 150) / 322],
    },
  ])('$what', ({ rows, expected }) => {
    const got = widths(rows);
    expected.forEach((width, column) => expect(got[column]).toBeCloseTo(width, 6));
    expect(got.reduce((sum, width) => sum + width, 0)).toBeCloseTo(layout.tableWidth, 6);
  });
});

describe('PDF table', () => {
  const pageTexts = (doc: ReturnType<typeof startPdf>) => pdfStreams(doc.output());

  it('lays out a list drawn in slices exactly as one table: header atop every page, stripes unbroken', () => {
    // 130 rows over four pages; some paths wrap onto two or three lines, one
    // of them where a slice begins.
    const rows = Array.from({ length: 130 }, (_, index) => {
      const folder = index % 9 === 4 ? 'deep/'.repeat(12 + (index % 4) * 10) : '';
      return [String(index), `f${index}.txt`, `/data/${folder}f${index}.txt`, '1 KB', '100%', 'Byte-by-Byte (SHA-256)'];
    });
    const drawn = (rowsPerSlice: number) => {
      const doc = startPdf(new Date(0));
      const seen: number[] = [];
      drawPdfTable(doc, rows, (index) => seen.push(index), rowsPerSlice);
      return { pages: pdfPageMarks(pageTexts(doc)), seen };
    };
    const whole = drawn(1000);
    expect(whole.pages.length).toBeGreaterThanOrEqual(4);
    for (const page of whole.pages) expect(page.filter((mark) => mark.endsWith('(Full Path) Tj'))).toHaveLength(1);
    for (const rowsPerSlice of [2, 4, 36]) {
      const sliced = drawn(rowsPerSlice);
      expect(sliced.pages).toEqual(whole.pages);
      expect(sliced.seen).toEqual(whole.seen);
    }
    expect(whole.seen).toEqual([...rows.keys()]);
  });

  it('compresses a page in pieces that inflate back to it, and leaves other filters to jsPDF', () => {
    // 200,000 bytes that hardly compress: several pieces of text once compressed.
    let seed = 7;
    const page = Array.from({ length: 200_000 }, () => {
      seed ^= seed << 13;
      seed ^= seed >>> 17;
      seed ^= seed << 5;
      return String.fromCharCode(seed & 0xff);
    }).join('');
    const jspdfFilters = vi.fn((data: string, chain: string[]) => ({
      data: `${chain.join()}:${data}`,
      reverseChain: '/Other',
    }));
    const api = { processDataByFilters: jspdfFilters };
    compressPagesInPieces(api);
    expect(api.processDataByFilters('x', ['ASCIIHexEncode', 'FlateEncode'])).toEqual({
      data: 'ASCIIHexEncode,FlateEncode:x',
      reverseChain: '/Other',
    });
    const packed = api.processDataByFilters(page, ['FlateEncode']);
    expect(packed.reverseChain).toBe('/FlateDecode');
    expect(packed.data.length).toBeGreaterThan(3 * 0x8000);
    expect(inflateSync(Buffer.from(packed.data, 'latin1')).toString('latin1')).toBe(page);
    expect(jspdfFilters).toHaveBeenCalledOnce();
  });

  it('writes the same file whether its pages were packed early or not', () => {
    const build = (pack: boolean) => {
      const doc = startPdf(new Date(0));
      doc.setCreationDate(new Date(0));
      doc.setFileId('0123456789ABCDEF0123456789ABCDEF');
      for (let page = 1; page <= 3; page++) {
        if (page > 1) doc.addPage();
        for (let line = 0; line < 40; line++) doc.text(`page ${page} line ${line}`, 20, 40 + line * 5);
      }
      if (pack) packPages(doc);
      // Drawn on a packed page afterwards.
      doc.setPage(1);
      doc.text('added later', 20, 280);
      return doc.output();
    };
    expect(build(true)).toBe(build(false));
  });

  it('writes packed pages once, and fails rather than write a stand-in again', () => {
    const doc = startPdf(new Date(0));
    doc.text('first page', 20, 40);
    doc.addPage();
    packPages(doc);
    expect(pdfStreams(doc.output())[0]).toContain('(first page) Tj');
    // jsPDF logs the failure itself.
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => pdfBytes(doc)).toThrow('the PDF could not be written');
    expect(logged).toHaveBeenCalledWith(
      expect.stringContaining('a packed page of the report was lost'),
      expect.anything(),
    );
    logged.mockRestore();
  });
});

function Harness({ groups }: { groups: DuplicateGroup[] }) {
  const [message, setMessage] = useState('');
  const exporter = useReportExport(groups, setMessage);
  return (
    <>
      <output data-testid="message">{message}</output>
      <ExportMenu
        format={exporter.exportFormat}
        open={exporter.menuOpen}
        onToggle={exporter.toggleMenu}
        onClose={exporter.closeMenu}
        onChoose={exporter.chooseFormat}
      />
      <ExportProgressDialog
        isOpen={exporter.exportState.open}
        progress={exporter.exportState.progress}
        status={exporter.exportState.status}
        totalItems={exporter.exportState.total}
        format={exporter.exportFormat}
      />
    </>
  );
}

// 120 files in 60 groups of two.
const manyGroups = Array.from({ length: 60 }, (_, index) =>
  dupGroup(String(index + 1), [dupFile(`/m/${index}/a.bin`, 1536, ''), dupFile(`/m/${index}/b.bin`, 1536, '')]),
);

describe('report export', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] }));
  afterEach(() => vi.useRealTimers());

  async function choose(groups: DuplicateGroup[], entry: string) {
    render(<Harness groups={groups} />);
    fireEvent.click(screen.getByRole('button', { name: /Export/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: entry }));
  }

  const advance = (ms: number) =>
    act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });

  it('with an empty list only switches the format', async () => {
    await choose([], 'Export as PDF');
    await advance(2000);
    expect(screen.getByRole('button', { name: 'PDF Export' })).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(dialog.save).not.toHaveBeenCalled();
  });

  it('reports CSV progress on 50-row steps at most every 40 ms, and saves through the save dialog', async () => {
    dialog.save.mockResolvedValue('/home/tester/report.csv');
    vi.spyOn(console, 'log').mockImplementation(() => {});
    await choose(manyGroups, 'Export as CSV');
    const card = screen.getByRole('dialog', { name: 'Exporting Results...' });
    expect(within(card).getByRole('status')).toHaveTextContent('Preparing CSV Export...');
    await advance(16);
    expect(within(card).getByRole('status')).toHaveTextContent('Generating CSV: 50 of 120 items...');
    expect(within(card).getByText('50 / 120')).toBeInTheDocument();
    expect(within(card).getByText('Progress: 41%')).toBeInTheDocument();
    // Rows 51 to 120 take no time here: the step at 100 is not shown, the last row is.
    await advance(1);
    expect(within(card).getByRole('status')).toHaveTextContent('Generating CSV: 120 of 120 items...');
    await advance(1);
    expect(within(card).getByRole('status')).toHaveTextContent('Export Complete!');
    expect(dialog.save).toHaveBeenCalledWith({
      title: 'Save Report',
      filters: [{ name: 'CSV Documents', extensions: ['csv'] }],
      defaultPath: 'duplicate_report.csv',
    });
    expect(fs.writeTextFile).toHaveBeenCalledOnce();
    const [target, text, options] = fs.writeTextFile.mock.calls[0]!;
    expect(target).toBe('/home/tester/report.csv');
    expect(text.split('\n')).toHaveLength(121);
    expect(options).toEqual({ append: false });
    expect(console.log).toHaveBeenCalledWith('Exported successfully to', '/home/tester/report.csv');
    await advance(800);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('builds an A4 PDF with the title, the table header and sizes formatted when missing', async () => {
    dialog.save.mockResolvedValue('/home/tester/report.pdf');
    vi.spyOn(console, 'log').mockImplementation(() => {});
    await choose(manyGroups.slice(0, 2), 'Export as PDF');
    await advance(2000);
    expect(dialog.save).toHaveBeenCalledWith({
      title: 'Save Report',
      filters: [{ name: 'PDF Documents', extensions: ['pdf'] }],
      defaultPath: 'duplicate_report.pdf',
    });
    const [target, base64] = fs.writeBase64File.mock.calls[0]!;
    expect(target).toBe('/home/tester/report.pdf');
    const pdf = pdfContent(atob(base64));
    expect(pdf.startsWith('%PDF-')).toBe(true);
    expect(pdf).toMatch(/\/MediaBox \[0 0 595\.2\d+ 841\.8\d+\]/);
    for (const text of [
      'Corvane Twinsweep Report',
      'Report generated on: ',
      'Full Path',
      'Match %',
      '1.5 KB',
      '/m/1/b.bin',
    ]) {
      expect(pdf).toContain(`(${text}`);
    }
    expect(console.log).toHaveBeenCalledWith('PDF exported successfully to', '/home/tester/report.pdf');
  });

  it('ends quietly when the save dialog is cancelled', async () => {
    dialog.save.mockResolvedValue(null);
    await choose(manyGroups, 'Export as CSV');
    await advance(2000);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fs.writeTextFile).not.toHaveBeenCalled();
    expect(screen.getByTestId('message')).toHaveTextContent('');
  });

  it('writes a large CSV in pieces and, when a later piece fails, empties the file and says so', async () => {
    // Long paths: several megabytes of text.
    const folder = `/${'long-folder-name/'.repeat(12)}`;
    const large = Array.from({ length: 6000 }, (_, index) =>
      dupGroup(String(index + 1), [dupFile(`${folder}${index}/a.bin`), dupFile(`${folder}${index}/b.bin`)]),
    );
    dialog.save.mockResolvedValue('/home/tester/report.csv');
    fs.writeTextFile.mockImplementation((_path, _text, options) =>
      options?.append && fs.writeTextFile.mock.calls.length === 3 ? Promise.reject('no space left') : Promise.resolve(),
    );
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await choose(large, 'Export as CSV');
    await advance(2000);
    const calls = fs.writeTextFile.mock.calls.map(([path, text, options]) => [path, text.length, options]);
    // The fourth piece was on its way while the third failed.
    const added = { append: true };
    expect(calls.map(([, , options]) => options)).toEqual([{ append: false }, added, added, added, {}]);
    expect(calls.slice(0, 3).every(([, length]) => Number(length) > 1_000_000)).toBe(true);
    expect(calls[4]).toEqual(['/home/tester/report.csv', 0, {}]);
    expect(screen.getByTestId('message')).toHaveTextContent('Failed to export the list.');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('reports a failed write in the footer', async () => {
    dialog.save.mockResolvedValue('/ro/report.pdf');
    fs.writeBase64File.mockRejectedValue('permission denied');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await choose(manyGroups, 'Export as PDF');
    await advance(2000);
    expect(screen.getByTestId('message')).toHaveTextContent('Failed to export the list.');
    expect(console.error).toHaveBeenCalledWith('Export error:', 'permission denied');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
