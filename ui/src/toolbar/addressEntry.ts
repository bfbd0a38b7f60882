import { useEffect, useState } from "react";

/**
 * What the address field holds: its text (the start page's search field shows it too) and whether
 * its suggestions may show.
 */
export interface AddressState {
  text: string;
  /** The suggestions may show (they do while there are any). */
  suggestionsOpen: boolean;
}

/**
 * The address field's state, kept outside the window's React state: a keystroke re-renders the
 * fields that show the text and nothing else. The window reads the text when it needs it (a
 * submit) and replaces it when the active tab or its address changes.
 */
export interface AddressEntry {
  /** The state as it is now, also between a change and the next render. */
  current(): AddressState;
  /** Applies the given fields; listeners hear of a change only when a value differs. */
  change(change: Partial<AddressState>): void;
  /** Calls `listener` after every change; answers the function that stops it. */
  subscribe(listener: () => void): () => void;
}

export function createAddressEntry(): AddressEntry {
  let state: AddressState = { text: "", suggestionsOpen: false };
  const listeners = new Set<() => void>();
  return {
    current: () => state,
    change(change) {
      const next = { ...state, ...change };
      if (next.text === state.text && next.suggestionsOpen === state.suggestionsOpen) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/**
 * A value read from the entry, as state of the calling component: it renders again when the value
 * changes, in the same pass as any other update of the same moment (a keystroke's at once, a tab
 * list's with the window's own).
 */
function useEntryValue<T>(entry: AddressEntry, read: (state: AddressState) => T): T {
  const [value, setValue] = useState(() => read(entry.current()));
  useEffect(() => {
    const follow = () => setValue(read(entry.current()));
    // A change between the first render and this subscription.
    follow();
    return entry.subscribe(follow);
  }, [entry, read]);
  return value;
}

const readText = (state: AddressState) => state.text;
const readSuggestionsOpen = (state: AddressState) => state.suggestionsOpen;

/** The address text; the calling component renders again when it changes. */
export function useAddressText(entry: AddressEntry): string {
  return useEntryValue(entry, readText);
}

/** Whether the suggestions may show; the calling component renders again when it changes. */
export function useSuggestionsOpen(entry: AddressEntry): boolean {
  return useEntryValue(entry, readSuggestionsOpen);
}
