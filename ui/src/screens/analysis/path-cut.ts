import { useLayoutEffect, useMemo, useState } from 'react';

export const ELLIPSIS = '…';

// Characters of `text` kept around an ellipsis in its middle: a third from
// the start, the rest from the end, which tells copies apart.
function cutCharacters(text: string, kept: number): string {
  const start = Math.ceil(kept / 3);
  return `${text.slice(0, start)}${ELLIPSIS}${text.slice(text.length - (kept - start))}`;
}

// The folder path cut to what `fits`, with the ellipsis in the middle in
// place of whole folders: the root and first folder stay, then as many of
// the last folders as fit, then more of the start. Where even the first and
// the last folder do not fit, characters go from the middle.
export function cutPath(path: string, fits: (text: string) => boolean): string {
  if (fits(path)) return path;
  const separator = path.includes('/') || !path.includes('\\') ? '/' : '\\';
  const parts = path.split(separator);
  const joined = (head: number, tail: number) =>
    [...parts.slice(0, head), ELLIPSIS, ...parts.slice(parts.length - tail)].join(separator);
  let head = Math.min(2, parts.length - 1);
  let tail = 1;
  if (head + tail < parts.length && fits(joined(head, tail))) {
    // Only while a folder is still left for the ellipsis to stand for.
    while (head + tail + 1 < parts.length) {
      if (fits(joined(head, tail + 1))) tail += 1;
      else if (fits(joined(head + 1, tail))) head += 1;
      else break;
    }
    return joined(head, tail);
  }
  let low = 0;
  let high = path.length - 1;
  while (low < high) {
    const kept = Math.ceil((low + high) / 2);
    if (fits(cutCharacters(path, kept))) low = kept;
    else high = kept - 1;
  }
  return cutCharacters(path, low);
}

// One observer for every shown cell: a virtualised list mounts and drops
// rows as it scrolls.
const widthListeners = new Map<Element, (width: number) => void>();
let observer: ResizeObserver | null = null;

function observeWidth(cell: Element, onWidth: (width: number) => void): () => void {
  observer ??= new ResizeObserver((entries) => {
    for (const entry of entries) widthListeners.get(entry.target)?.(entry.contentRect.width);
  });
  widthListeners.set(cell, onWidth);
  observer.observe(cell);
  return () => {
    widthListeners.delete(cell);
    observer?.unobserve(cell);
  };
}

let measuring: CanvasRenderingContext2D | null = null;

const fontOf = (cell: HTMLElement) => {
  const style = getComputedStyle(cell);
  return `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
};

// Whether a text in `font` fits in `width` pixels.
function fitsIn(font: string, width: number): (text: string) => boolean {
  measuring ??= document.createElement('canvas').getContext('2d');
  const context = measuring;
  if (context === null) return () => true;
  return (text) => {
    context.font = font;
    return context.measureText(text).width <= width;
  };
}

// The path as its cell has room for it, cut in the middle, and the ref that
// gives the cell. Until the cell is measured (and where the page cannot
// measure), the whole path.
export function useCutPath(path: string) {
  const [cell, setCell] = useState<HTMLElement | null>(null);
  const [room, setRoom] = useState<{ font: string; width: number } | null>(null);
  useLayoutEffect(() => {
    if (cell === null || typeof ResizeObserver === 'undefined') return;
    const font = fontOf(cell);
    const update = (width: number) =>
      setRoom((last) => (last?.font === font && last.width === width ? last : { font, width }));
    update(cell.clientWidth);
    return observeWidth(cell, update);
  }, [cell]);
  const text = useMemo(() => (room === null ? path : cutPath(path, fitsIn(room.font, room.width))), [path, room]);
  return { text, setCell };
}
