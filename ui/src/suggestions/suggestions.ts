import type { AddressSuggestionRow, BookmarkNode, HistoryEntry } from "../bridge/types";

export const maxAddressSuggestions = 8;

/** The popup page's whole state. */
export interface PopupState {
  rows: AddressSuggestionRow[];
  selectedIndex: number;
}

/** Up to eight pages whose title or address contains the typed text; bookmarks come first. */
export function buildAddressSuggestions(
  text: string,
  bookmarks: readonly BookmarkNode[],
  history: readonly HistoryEntry[],
): AddressSuggestionRow[] {
  const query = text.trim().toLocaleLowerCase();
  if (query === "") return [];
  const taken = new Set<string>();
  const rows: AddressSuggestionRow[] = [];
  const consider = (url: string, title: string, source: string) => {
    if (url === "" || taken.has(url)) return;
    if (!`${title} ${url}`.toLocaleLowerCase().includes(query)) return;
    taken.add(url);
    rows.push({ url, title: title || url, source });
  };
  const walk = (nodes: readonly BookmarkNode[]) => {
    for (const node of nodes) {
      if (node.type === "bookmark") consider(node.url, node.title, "Bookmark");
      else walk(node.children);
    }
  };
  walk(bookmarks);
  for (const entry of history) consider(entry.url, entry.title, "History");
  return rows.slice(0, maxAddressSuggestions);
}

/** Moves a selection by a step, wrapping at both ends; 0 in an empty list. */
export function cycleIndex(index: number, count: number, step: number): number {
  if (count === 0) return 0;
  return (((index + step + count) % count) + count) % count;
}

/** The popup's first state from its query string; an empty list when absent or not JSON. */
export function parsePopupState(search: string): PopupState {
  const empty: PopupState = { rows: [], selectedIndex: 0 };
  const initial = new URLSearchParams(search).get("initial");
  if (initial === null) return empty;
  try {
    return toPopupState(JSON.parse(initial));
  } catch {
    return empty;
  }
}

/**
 * Keeps what the popup can draw from a state the back end sent: rows of three texts and a
 * whole-number index. Anything else leaves an empty list rather than breaking the page.
 */
export function toPopupState(value: unknown): PopupState {
  if (typeof value !== "object" || value === null) return { rows: [], selectedIndex: 0 };
  const { rows, selectedIndex } = value as { rows?: unknown; selectedIndex?: unknown };
  const validRows = Array.isArray(rows)
    ? rows.filter(
        (row): row is AddressSuggestionRow =>
          typeof row === "object" &&
          row !== null &&
          typeof (row as AddressSuggestionRow).url === "string" &&
          typeof (row as AddressSuggestionRow).title === "string" &&
          typeof (row as AddressSuggestionRow).source === "string",
      )
    : [];
  return {
    rows: validRows,
    selectedIndex: typeof selectedIndex === "number" && Number.isInteger(selectedIndex) ? selectedIndex : 0,
  };
}
