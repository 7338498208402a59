import { useCallback, useId, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';

const GAP = 10;
const MARGIN = 8;

export type TooltipSide = 'left' | 'right';

export interface TooltipPlacement {
  side: TooltipSide;
  left: number;
  top: number;
  // Where the pointer meets the tooltip's edge, from its top.
  arrowTop: number;
}

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

// Beside the anchor on the preferred side, or on the other side when the
// window has no room there; moved up or down to stay inside the window, with
// the pointer still at the anchor's middle.
export function placeTooltip(
  anchor: Box,
  size: { width: number; height: number },
  view: { width: number; height: number },
  preferred: TooltipSide,
): TooltipPlacement {
  const rightLeft = anchor.left + anchor.width + GAP;
  const leftLeft = anchor.left - GAP - size.width;
  const fitsRight = rightLeft + size.width <= view.width - MARGIN;
  const fitsLeft = leftLeft >= MARGIN;
  let side = preferred;
  if (preferred === 'right' && !fitsRight && fitsLeft) side = 'left';
  if (preferred === 'left' && !fitsLeft && fitsRight) side = 'right';
  const middle = anchor.top + anchor.height / 2;
  const highest = Math.max(MARGIN, view.height - MARGIN - size.height);
  const top = Math.min(Math.max(middle - size.height / 2, MARGIN), highest);
  return { side, left: side === 'right' ? rightLeft : leftLeft, top, arrowTop: middle - top };
}

// A card's tooltip, shown while the pointer is over the card or the keyboard
// focus is in it; Escape hides it until the next visit.
export function useCardTooltip() {
  const id = useId();
  const anchor = useRef<HTMLDivElement>(null);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  // A click focuses the card too; only focus that the keyboard brought keeps
  // the tooltip once the pointer has left.
  const pressed = useRef(false);
  const visit = useCallback((set: (on: boolean) => void, on: boolean) => {
    set(on);
    if (on) setDismissed(false);
  }, []);
  return {
    id,
    anchor,
    shown: (hovered || focused) && !dismissed,
    anchorProps: {
      ref: anchor,
      onMouseEnter: () => visit(setHovered, true),
      onMouseLeave: () => {
        visit(setHovered, false);
        pressed.current = false;
      },
      onMouseDown: () => {
        pressed.current = true;
      },
      onFocus: () => {
        visit(setFocused, !pressed.current);
        pressed.current = false;
      },
      onBlur: () => visit(setFocused, false),
      onKeyDown: (event: { key: string }) => {
        if (event.key === 'Escape') setDismissed(true);
      },
    },
  };
}

interface CardTooltipProps {
  id: string;
  anchor: RefObject<HTMLElement | null>;
  side: TooltipSide;
  className: string;
  children: ReactNode;
}

// Drawn over the window, outside the screen's own boxes, so that showing it
// never changes their size or scroll bars.
export function CardTooltip({ id, anchor, side, className, children }: CardTooltipProps) {
  const tooltip = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<TooltipPlacement | null>(null);

  useLayoutEffect(() => {
    const place = () => {
      const from = anchor.current?.getBoundingClientRect();
      const own = tooltip.current?.getBoundingClientRect();
      if (!from || !own) return;
      setPlacement(placeTooltip(from, own, { width: window.innerWidth, height: window.innerHeight }, side));
    };
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [anchor, side]);

  return createPortal(
    <div
      ref={tooltip}
      id={id}
      role="tooltip"
      className={`card-tooltip ${className} card-tooltip-${placement?.side ?? side}`}
      style={
        placement
          ? { left: placement.left, top: placement.top, ['--arrow-top' as string]: `${placement.arrowTop}px` }
          : { visibility: 'hidden' }
      }
    >
      {children}
    </div>,
    document.body,
  );
}
