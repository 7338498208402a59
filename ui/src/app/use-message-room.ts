import { useLayoutEffect, useState, type RefObject } from 'react';

// Narrowest room in which the footer's message still reads beside the
// buttons (two short lines of its small type).
export const MESSAGE_MIN_WIDTH = 180;

// What a footer group holds beside the message.
const buttonsOf = (group: HTMLElement | null) =>
  [...(group?.children ?? [])].filter((control) => !control.classList.contains('footer-error'));

// Whether the footer's message has room beside the buttons, or takes a line
// of its own above them. The buttons' widths do not depend on where the
// message goes, so the answer cannot flip back and forth: it changes only
// when the window or the buttons change size.
export function useMessageRoom(
  footer: RefObject<HTMLElement | null>,
  groups: RefObject<HTMLElement | null>[],
  shown: boolean,
): boolean {
  const [roomy, setRoomy] = useState(true);
  useLayoutEffect(() => {
    const box = footer.current;
    if (!shown || box === null || typeof ResizeObserver === 'undefined') return;
    const measure = () => {
      const style = getComputedStyle(box);
      let room = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      let gap = 0;
      for (const group of groups) {
        const controls = buttonsOf(group.current);
        gap = parseFloat(getComputedStyle(group.current ?? box).columnGap) || 0;
        room -= controls.reduce((sum, control) => sum + control.getBoundingClientRect().width, 0);
        room -= gap * Math.max(controls.length - 1, 0);
      }
      // The message's gap to the buttons and the groups' gap to each other.
      setRoomy(room - 2 * gap >= MESSAGE_MIN_WIDTH);
    };
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    for (const group of groups) {
      for (const control of buttonsOf(group.current)) observer.observe(control);
    }
    measure();
    return () => observer.disconnect();
  });
  return roomy;
}
