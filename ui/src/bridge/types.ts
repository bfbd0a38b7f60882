// The back end's records as the UI receives them (JSON as the back end writes it).

export interface BrowserTab {
  id: string;
  windowLabel?: string;
  url: string;
  title: string;
  loading: boolean;
  canGoBack: boolean;
  canGoForward: boolean;
  active: boolean;
  private: boolean;
  zoom: number;
}

export interface TabsSnapshot {
  tabs: BrowserTab[];
  activeTabId: string;
}

export interface HistoryEntry {
  id: string;
  url: string;
  title: string;
  visitedAt: number;
  favicon?: string;
}

export interface BookmarkLink {
  type: "bookmark";
  id: string;
  title: string;
  url: string;
  description: string;
  favicon?: string;
}

export interface BookmarkFolder {
  type: "folder";
  id: string;
  title: string;
  children: BookmarkNode[];
}

export type BookmarkNode = BookmarkLink | BookmarkFolder;

export interface AddressSuggestionRow {
  url: string;
  title: string;
  source: string;
}
