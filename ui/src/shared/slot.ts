import { useRef, useSyncExternalStore, type SetStateAction } from 'react';

// One piece of the run's state kept outside React, like the marks: whoever
// holds the slot reads and replaces it, and the components that show it
// subscribe through useSlot. Hooks take the slots they need, not the whole
// run.
export class Slot<T> {
  private readonly listeners = new Set<() => void>();

  constructor(private value: T) {}

  readonly get = (): T => this.value;

  readonly set = (next: SetStateAction<T>): void => {
    const value = typeof next === 'function' ? (next as (previous: T) => T)(this.value) : next;
    if (Object.is(value, this.value)) return;
    this.value = value;
    for (const listener of [...this.listeners]) listener();
  };

  readonly subscribe = (onChange: () => void): (() => void) => {
    this.listeners.add(onChange);
    return () => this.listeners.delete(onChange);
  };
}

export function useSlot<T>(slot: Slot<T>): T {
  return useSyncExternalStore(slot.subscribe, slot.get);
}

// A part of a slot's value; the component redraws only when that part
// changes (compared with Object.is).
export function useSlotPart<T, P>(slot: Slot<T>, select: (value: T) => P): P {
  return useSyncExternalStore(slot.subscribe, () => select(slot.get()));
}

// Some fields of a slot's object; the component redraws only when one of
// them changes (compared with Object.is). `keys` is the same list each time.
export function useSlotFields<T extends object, K extends keyof T>(slot: Slot<T>, keys: readonly K[]): Pick<T, K> {
  const shown = useRef<Pick<T, K> | null>(null);
  return useSyncExternalStore(slot.subscribe, () => {
    const value = slot.get();
    const last = shown.current;
    if (last !== null && keys.every((key) => Object.is(last[key], value[key]))) return last;
    const fields = {} as Pick<T, K>;
    for (const key of keys) fields[key] = value[key];
    shown.current = fields;
    return fields;
  });
}
