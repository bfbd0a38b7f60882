/** The browser's own pages that a tab can show in place of a website. */
export type InternalPageKind = "downloads" | "settings" | "shortcuts" | "history";

/** Which tabs show which internal page; a tab in several lists shows the first kind here. */
export interface InternalPageLists {
  downloads: readonly string[];
  settings: readonly string[];
  shortcuts: readonly string[];
  history: readonly string[];
}

export const internalPageKinds: readonly InternalPageKind[] = ["downloads", "settings", "shortcuts", "history"];

/** The custom tab name an internal tab gets when it is created. */
export const internalTabNames: Record<InternalPageKind, string> = {
  downloads: "Downloads",
  settings: "Settings",
  shortcuts: "Keyboard Shortcuts",
  history: "history",
};

export function internalPageOf(lists: InternalPageLists, tabId: string | undefined): InternalPageKind | undefined {
  if (!tabId) return undefined;
  return internalPageKinds.find((kind) => lists[kind].includes(tabId));
}

/** The lists without the tab; the very same object (and lists) where it was in none. */
export function withoutTab<L extends InternalPageLists>(lists: L, tabId: string): L {
  if (!internalPageOf(lists, tabId)) return lists;
  const next = { ...lists };
  for (const kind of internalPageKinds) {
    if (lists[kind].includes(tabId)) next[kind] = lists[kind].filter((id) => id !== tabId) as L[InternalPageKind];
  }
  return next;
}

/** The last tab of a kind's list that is still open, to select instead of opening another. */
export function openInternalTab(list: readonly string[], openTabIds: readonly string[]): string | undefined {
  for (let index = list.length - 1; index >= 0; index -= 1) {
    const id = list[index];
    if (id !== undefined && openTabIds.includes(id)) return id;
  }
  return undefined;
}

/** What the page area shows, in this order of precedence. */
export type PageAreaView = InternalPageKind | "start" | "website";

export function pageAreaView(kind: InternalPageKind | undefined, hasShell: boolean, activeTabUrl: string | undefined): PageAreaView {
  if (kind) return kind;
  if (!hasShell || !activeTabUrl) return "start";
  return "website";
}
