import type { SetStateAction } from 'react';
import type { ActionOutcome } from '../actions/action-outcome';
import type { DuplicateGroup } from '../shared/scan-records';
import { MarkStore } from '../shared/selection';
import { Slot, useSlotPart } from '../shared/slot';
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
