// A report too large for one message to the shell goes in pieces of about a
// megabyte, each awaited: no single message, and no single task of the page,
// is long. Free of the shell's module, so the PDF worker can cut its pieces.
import { strFromU8 } from 'fflate';

export type Pieces = Iterable<string> | AsyncIterable<string>;

export type WritePiece = (path: string, piece: string, options: { append?: boolean }) => Promise<void>;

// Writes the pieces in order: the first replaces the file (a failure there
// leaves the old one as it was), each later one is added to it. A later piece
// is sent while the one before is still being written, as the shell handles
// messages in the order they come; the first is awaited alone, so no piece is
// ever added to the file that was there before. When a later step fails, the
// file is emptied as far as that still works, so it never passes for a whole
// report; the error is passed on either way.
export async function writeInPieces(
  path: string,
  pieces: Pieces,
  write: WritePiece,
  onWritten: (done: number) => void,
): Promise<void> {
  const inFlight: Promise<void>[] = [];
  let done = 0;
  const settle = async (keep: number) => {
    while (inFlight.length > keep) {
      await inFlight.shift();
      done += 1;
      onWritten(done);
    }
  };
  try {
    let index = 0;
    for await (const piece of pieces) {
      const sent = write(path, piece, { append: index > 0 });
      // Awaited in turn below; until then its failure is not unhandled.
      sent.catch(() => undefined);
      inFlight.push(sent);
      await settle(index === 0 ? 0 : 1);
      index += 1;
    }
    await settle(0);
  } catch (error) {
    await Promise.allSettled(inFlight);
    if (done > 0) await write(path, '', {}).catch(() => undefined);
    throw error;
  }
}

// Bytes in one base64 piece: a multiple of 3, so every piece but the last
// encodes without padding, and about a megabyte once encoded.
export const BASE64_PIECE_BYTES = 3 << 18;

export function base64PieceCount(size: number): number {
  return Math.max(1, Math.ceil(size / BASE64_PIECE_BYTES));
}

// btoa takes one character per byte; fflate makes that text 16 KiB at a time.
export function base64Piece(bytes: Uint8Array, index: number): string {
  return btoa(strFromU8(bytes.subarray(index * BASE64_PIECE_BYTES, (index + 1) * BASE64_PIECE_BYTES), true));
}

export function* base64Pieces(bytes: Uint8Array): Generator<string, void, undefined> {
  const count = base64PieceCount(bytes.length);
  for (let index = 0; index < count; index++) yield base64Piece(bytes, index);
}
