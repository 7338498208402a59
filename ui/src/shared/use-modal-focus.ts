import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'summary',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

// Controls of `root` that Tab reaches, in document order.
export function tabbables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (element) => element.tabIndex >= 0 && !element.closest('[inert]') && !element.hidden,
  );
}

interface OpenModal {
  card: HTMLElement;
  onEscape: RefObject<(() => void) | undefined>;
}

// Open modals, bottom to top: only the top one takes keys, and everything
// outside it is inert, the modals below included.
const stack: OpenModal[] = [];
const madeInert = new Set<Element>();

function applyInert() {
  for (const element of madeInert) element.removeAttribute('inert');
  madeInert.clear();
  const top = stack.at(-1);
  if (!top) return;
  // Every sibling along the way from the top card's backdrop up to the body.
  let keep: Element | null = top.card.parentElement;
  while (keep && keep !== document.body && keep.parentElement) {
    for (const sibling of keep.parentElement.children) {
      if (sibling !== keep && !sibling.hasAttribute('inert')) {
        sibling.setAttribute('inert', '');
        madeInert.add(sibling);
      }
    }
    keep = keep.parentElement;
  }
}

function onKeyDown(event: KeyboardEvent) {
  const top = stack.at(-1);
  if (!top || event.defaultPrevented) return;
  if (event.key === 'Escape') {
    const escape = top.onEscape.current;
    if (escape) {
      event.preventDefault();
      escape();
    }
    return;
  }
  if (event.key !== 'Tab') return;
  const controls = tabbables(top.card);
  event.preventDefault();
  if (controls.length === 0) {
    top.card.focus();
    return;
  }
  const at = controls.indexOf(document.activeElement as HTMLElement);
  let next: number;
  if (at === -1) next = event.shiftKey ? controls.length - 1 : 0;
  else next = (at + (event.shiftKey ? controls.length - 1 : 1)) % controls.length;
  controls[next]?.focus();
}

function focusable(element: Element | null): element is HTMLElement {
  return (
    element instanceof HTMLElement &&
    element.isConnected &&
    element !== document.body &&
    !(element as HTMLButtonElement).disabled &&
    !element.closest('[inert]')
  );
}

// Keeps the keyboard inside an open modal card: focus moves in when it opens
// (to the element marked data-autofocus, else the card itself), Tab and
// Shift+Tab cycle through the card's controls, Escape calls `onEscape` when
// given, and focus goes back to whatever had it once the card closes.
export function useModalFocus(card: RefObject<HTMLElement | null>, onEscape?: () => void) {
  const escape = useRef(onEscape);
  useEffect(() => {
    escape.current = onEscape;
  });

  // A layout effect, so that the opener is read before a dialog opening in
  // the same update moves focus, and given back before the next one reads it.
  useLayoutEffect(() => {
    const element = card.current;
    if (!element) return undefined;
    const opener = document.activeElement;
    const entry: OpenModal = { card: element, onEscape: escape };
    stack.push(entry);
    if (stack.length === 1) document.addEventListener('keydown', onKeyDown);
    applyInert();
    const first = element.querySelector<HTMLElement>('[data-autofocus]');
    (first && !(first as HTMLButtonElement).disabled ? first : element).focus();
    return () => {
      stack.splice(stack.indexOf(entry), 1);
      if (stack.length === 0) document.removeEventListener('keydown', onKeyDown);
      applyInert();
      const top = stack.at(-1);
      if (focusable(opener) && (!top || top.card.contains(opener))) opener.focus();
      else top?.card.focus();
    };
  }, [card]);
}
