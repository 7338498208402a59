import type { SetStateAction } from 'react';
import type { ActionOutcome } from '../actions/action-outcome';
import type { DuplicateGroup } from '../shared/scan-records';
import { MarkStore } from '../shared/selection';
import { Slot, useSlotFields, useSlotPart } from '../shared/slot';
import { flowReducer, initialFlow, type FlowAction, type FlowChoices, type FlowState } from './screen-flow';

// The state of one run of the window, from the import list to the outcome
// of the last action: the screen flow and its choices, the results list,
// the marks on it and what the last action did. It lives outside React so
// that each hook takes only the parts it works on and each component redraws
// only for the parts it shows; "Start Over" puts all of it back.
export class RunStore {
  readonly flow = new Slot<FlowState>(initialFlow());
  readonly results = new Slot<DuplicateGroup[]>([]);
  readonly marks = new MarkStore();
  readonly outcome = new Slot<ActionOutcome | null>(null);

  readonly dispatch = (action: FlowAction): void => this.flow.set((state) => flowReducer(state, action));

  readonly showMessage = (text: string): void => this.dispatch({ type: 'message', text });

  private readonly choosers = new Map<keyof FlowChoices, unknown>();

  // A setter for one choice, shaped like a state setter for the screens; the
  // same function each time, so effects that take it run once.
  chooser<K extends keyof FlowChoices>(key: K): (value: SetStateAction<FlowChoices[K]>) => void {
    let setter = this.choosers.get(key) as ((value: SetStateAction<FlowChoices[K]>) => void) | undefined;
    if (setter === undefined) {
      setter = (value) => this.dispatch({ type: 'choose', key, value } as FlowAction);
      this.choosers.set(key, setter);
    }
    return setter;
  }

  readonly startOver = (): void => {
    this.dispatch({ type: 'startOver' });
    this.results.set([]);
    this.marks.replace(new Set());
    this.outcome.set(null);
  };
}

export function useFlow<P>(run: RunStore, select: (state: FlowState) => P): P {
  return useSlotPart(run.flow, select);
}

// How the screens take a choice: its value and its setter, named after it
// (`scanType` and `setScanType`).
export type ChoiceProps<K extends keyof FlowChoices> = { [P in K]: FlowChoices[P] } & {
  [P in K as `set${Capitalize<P>}`]: (value: SetStateAction<FlowChoices[P]>) => void;
};

// The choices `keys` names, with their setters, as a screen's props; the
// screen redraws only when one of them changes. `keys` is one constant list.
export function useChoices<K extends keyof FlowChoices>(run: RunStore, keys: readonly K[]): ChoiceProps<K> {
  const props: Record<string, unknown> = { ...useSlotFields(run.flow, keys) };
  for (const key of keys) props[`set${key.charAt(0).toUpperCase()}${key.slice(1)}`] = run.chooser(key);
  return props as ChoiceProps<K>;
}
