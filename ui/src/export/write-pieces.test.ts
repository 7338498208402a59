import { describe, expect, it } from 'vitest';
import { dupFile, dupGroup } from '../test/duplicate-groups';
import { csvPieces } from './report';
import { BASE64_PIECE_BYTES, base64Pieces, writeInPieces, type Pieces } from './write-pieces';

const noProgress = () => Promise.resolve();

describe('CSV in pieces', () => {
  const groups = Array.from({ length: 40 }, (_, index) =>
    dupGroup(String(index + 1), [dupFile(`/p/${index}/say "hi", a.txt`, 7), dupFile(`/q/${index}/b.txt`, 7)]),
  );

  const piecesOf = async (size?: number) => {
    const pieces: string[] = [];
    for await (const piece of csvPieces(groups, noProgress, size)) pieces.push(piece);
    return pieces;
  };

  it.each([1, 100, 1000])('cut at line ends every %i characters, joins to the text of one piece', async (size) => {
    const [whole] = await piecesOf(1 << 20);
    const pieces = await piecesOf(size);
    expect(pieces.join('')).toBe(whole);
    for (const piece of pieces.slice(0, -1)) expect(piece.endsWith('\n')).toBe(true);
    expect(pieces.at(-1)!.endsWith('\n')).toBe(false);
    if (size === 1) expect(pieces).toHaveLength(81);
  });
});

// A file as the shell keeps it: a piece without `append` replaces it.
function fakeFile(initial: string, fails: (piece: string, append: boolean) => boolean = () => false) {
  const file = { text: initial, calls: [] as [string, boolean][] };
  const write = (_path: string, piece: string, options: { append?: boolean }) => {
    const append = options.append ?? false;
    file.calls.push([piece, append]);
    if (fails(piece, append)) return Promise.reject(new Error('disk full'));
    file.text = append ? file.text + piece : piece;
    return Promise.resolve();
  };
  return { file, write };
}

async function* threePieces(readFails = -1): AsyncGenerator<string> {
  for (const [index, piece] of ['a,', 'b,', 'c'].entries()) {
    if (index === readFails) throw new Error('worker gone');
    yield await Promise.resolve(piece);
  }
}

describe('writing in pieces', () => {
  it('replaces the file with the first piece, adds the rest in order and tells each', async () => {
    const { file, write } = fakeFile('old report');
    const told: number[] = [];
    await writeInPieces('/r.csv', threePieces(), write, (done) => told.push(done));
    expect(file.text).toBe('a,b,c');
    expect(file.calls).toEqual([
      ['a,', false],
      ['b,', true],
      ['c', true],
    ]);
    expect(told).toEqual([1, 2, 3]);
  });

  it('sends a later piece while the one before is written, but only once the first has landed', async () => {
    const answers: (() => void)[] = [];
    const sent: string[] = [];
    const write = (_path: string, piece: string) => {
      sent.push(piece);
      return new Promise<void>((resolve) => answers.push(resolve));
    };
    const pieces: Pieces = ['0', '1', '2', '3'];
    const told: number[] = [];
    const writing = writeInPieces('/r.csv', pieces, write, (done) => told.push(done));
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
    await settle();
    expect(sent).toEqual(['0']);
    answers[0]!();
    await settle();
    expect(sent).toEqual(['0', '1', '2']);
    expect(told).toEqual([1]);
    answers[1]!();
    await settle();
    expect(sent).toEqual(['0', '1', '2', '3']);
    answers[2]!();
    answers[3]!();
    await writing;
    expect(told).toEqual([1, 2, 3, 4]);
  });

  it.each([
    { what: 'the first piece fails: the old file stays', pieces: threePieces(), failing: 'a,', left: 'old report' },
    { what: 'a later piece fails: the file is emptied', pieces: threePieces(), failing: 'c', left: '' },
    { what: 'a later piece cannot be read: the file is emptied', pieces: threePieces(1), failing: 'none', left: '' },
  ])('$what, and the error is passed on', async ({ pieces, failing, left }) => {
    const { file, write } = fakeFile('old report', (piece) => piece === failing);
    await expect(writeInPieces('/r.csv', pieces, write, () => {})).rejects.toThrow();
    expect(file.text).toBe(left);
  });

  it('passes the error on when emptying the file fails too', async () => {
    const { file, write } = fakeFile('', (piece, append) => piece === '' || append);
    await expect(writeInPieces('/r.csv', threePieces(), write, () => {})).rejects.toThrow('disk full');
    expect(file.calls.at(-1)).toEqual(['', false]);
  });
});

describe('base64 pieces', () => {
  it.each([0, 5, BASE64_PIECE_BYTES, 2 * BASE64_PIECE_BYTES + 5])('of %i bytes decode to the same bytes', (size) => {
    const bytes = new Uint8Array(size);
    for (let index = 0; index < size; index++) bytes[index] = (index * 7 + (index >> 8)) & 0xff;
    const pieces = [...base64Pieces(bytes)];
    expect(pieces).toHaveLength(Math.max(1, Math.ceil(size / BASE64_PIECE_BYTES)));
    let decoded = '';
    for (const piece of pieces) {
      expect(piece.length).toBeLessThanOrEqual((BASE64_PIECE_BYTES / 3) * 4);
      decoded += atob(piece);
    }
    expect(Buffer.from(decoded, 'latin1').equals(Buffer.from(bytes))).toBe(true);
  });
});
