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

export type SplitOrientation = "horizontal" | "vertical";

/** Two tabs of one window shown side by side ("horizontal") or stacked ("vertical"). */
export interface TabSplit {
  firstTabId: string;
  secondTabId: string;
  orientation: SplitOrientation;
  /** Share of the first pane, 20 to 80. */
  firstPanePercent: number;
}

export type DownloadStatus = "downloading" | "completed" | "failed";

export interface DownloadRecord {
  id: string;
  url: string;
  filename: string;
  path: string;
  status: DownloadStatus;
  bytesReceived: number;
}

/** The content-filter state that the Settings page shows. */
export interface FilterSettingsView {
  enabled: boolean;
  sourceUrl: string;
  /** UNIX seconds of the last filter-list update, or null before the first. */
  updatedAt: number | null;
  acceptedRules: number;
  exceptions: string[];
}

/** A URL to open, from the command line or a second start of the program. */
export interface LaunchRequest {
  url?: string | null;
  private: boolean;
}
