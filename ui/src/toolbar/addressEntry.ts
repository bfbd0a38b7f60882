import { createListeners, useFollowed, type Followed } from "../window/followed";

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
export interface AddressEntry extends Followed<AddressState> {
  /** Applies the given fields; listeners hear of a change only when a value differs. */
  change(change: Partial<AddressState>): void;
}

export function createAddressEntry(): AddressEntry {
  let state: AddressState = { text: "", suggestionsOpen: false };
  const listeners = createListeners();
  return {
    current: () => state,
    change(change) {
      const next = { ...state, ...change };
      if (next.text === state.text && next.suggestionsOpen === state.suggestionsOpen) return;
      state = next;
      listeners.notify();
    },
    subscribe: listeners.subscribe,
  };
}

const readText = (state: AddressState) => state.text;
const readSuggestionsOpen = (state: AddressState) => state.suggestionsOpen;

/** The address text; the calling component renders again when it changes. */
export function useAddressText(entry: AddressEntry): string {
  return useFollowed(entry, readText);
}

/** Whether the suggestions may show; the calling component renders again when it changes. */
export function useSuggestionsOpen(entry: AddressEntry): boolean {
  return useFollowed(entry, readSuggestionsOpen);
}
