import type { HistoryEntry } from "../bridge/types";
import { createListeners, useFollowed, type Followed } from "./followed";

/**
 * The history list the window was last given (the newest visits, or the history page's search
 * results), kept outside the window's React state: a new list re-renders the address field and
 * the history page, which show it, and nothing else.
 */
export interface HistoryList extends Followed<readonly HistoryEntry[]> {
  /** Shows `list` from now on; anything but a list counts as an empty one. */
  replace(list: unknown): void;
}

export function createHistoryList(): HistoryList {
  let entries: readonly HistoryEntry[] = [];
  const listeners = createListeners();
  return {
    current: () => entries,
    replace(list) {
      const next = Array.isArray(list) ? (list as HistoryEntry[]) : [];
      if (next === entries || (next.length === 0 && entries.length === 0)) return;
      entries = next;
      listeners.notify();
    },
    subscribe: listeners.subscribe,
  };
}

const whole = (entries: readonly HistoryEntry[]) => entries;

/** The entries of the list; the calling component renders again when they change. */
export function useHistoryEntries(list: HistoryList): readonly HistoryEntry[] {
  return useFollowed(list, whole);
}
