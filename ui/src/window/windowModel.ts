// What a browser window's regions share: the state that BrowserWindowUi owns and the operations
// every region may run. The sidebar, toolbar, page area and bookmarks manager read it all through
// `useBrowserWindow()`; none of them keeps a second copy of anything listed here.
//
// Rules for regions:
// - Read state from the model; change it only through the setters and operations given here.
// - A handler that runs outside rendering (a timer, an awaited command, an event) reads tabs,
//   the active tab, the tree, the pinned list and the internal-tab lists from `current`, which is
//   updated the moment they change, not at the next render.
// - Every command failure goes to `fail(error)` (the error's text becomes the window's message),
//   unless the region's own rules name a silent failure.
// - Operations are called through `operations` (or `actions.current` from code that runs after an
//   await): it always holds the latest version of every operation of every region.

import { createContext, useContext, type FormEvent, type RefObject } from "react";
import type { BookmarkAction, BookmarkState } from "../bookmarks/bookmarkModel";
import type { BookmarkEdit } from "../bookmarks/bookmarkSync";
import type {
  BrowserTab,
  DownloadRecord,
  FilterSettingsView,
  HistoryEntry,
  LaunchRequest,
  TabSplit,
  TabsSnapshot,
} from "../bridge/types";
import type { SidebarSide, TabPosition, ThemeSetting } from "../settings/storage";
import type { ShortcutAction } from "../shortcuts/shortcuts";
import type { ContextMenuTarget, SplitSide } from "../shortcuts/TabContextMenu";
import type { TabTreeAction, TabTreeNode } from "../tabs/tabTree";
import type { AddressEntry } from "../toolbar/addressEntry";
import type { HistoryList } from "./historyList";

/** The preferences kept in local storage (written back after every change). */
export interface StoredSettings {
  sidebarWidth: number;
  sidebarCollapsed: boolean;
  sidebarSide: SidebarSide;
  tabPosition: TabPosition;
  theme: ThemeSetting;
  /** The Settings page's switch for the page context menu. */
  customPageContextMenu: boolean;
}

/** The internal pages a tab can show instead of a website. */
export type InternalPageKind = "history" | "settings" | "shortcuts" | "downloads";

/** Ids of the tabs showing each internal page (history and settings are stored, the rest are not). */
export type InternalTabLists = Record<InternalPageKind, string[]>;

export type SidebarView = "tabs" | "bookmarks";

/** A value or a function of the current value, as React's state setters take. */
export type Update<T> = T | ((current: T) => T);

/** The current copies: always the latest values, also between a change and the next render. */
export interface CurrentCopies {
  tabs: BrowserTab[];
  activeTabId: string | null;
  tabTree: TabTreeNode[];
  pinnedTabs: string[];
  tabNames: Record<string, string>;
  internalTabs: InternalTabLists;
}

export interface WindowState {
  /** The desktop program's bridge was present at the first render (read once). */
  desktopShell: boolean;
  /** This window's label ("main", "browser-window-2", ...); "main" without the shell. */
  windowLabel: string;

  tabs: BrowserTab[];
  activeTabId: string | null;
  activeTab: BrowserTab | undefined;
  /** A tab list of this window has been applied at least once. */
  tabsLoaded: boolean;
  current: CurrentCopies;
  /**
   * Applies a tab list from the back end (ignored when it belongs to another window): a command's
   * answer at once, replacing a list from an event that still waits.
   */
  applySnapshot(snapshot: TabsSnapshot): void;
  /**
   * A tab list from "browser://tabs-changed": the current copies take it at once; the latest of a
   * burst is drawn at the next frame.
   */
  applyTabListEvent(snapshot: TabsSnapshot): void;
  /** Draws the event's tab list that still waits, before another event of the back end is handled. */
  flushTabListEvent(): void;

  split: TabSplit | null;
  setSplit(split: TabSplit | null): void;

  /** Favicons fetched for tabs, by tab id (data URLs). */
  tabFavicons: Record<string, string>;
  setTabFavicon(tabId: string, favicon: string | null): void;

  /** The window's one status line; set by `setMessage`, replaced by the next, never timed out. */
  message: string;
  setMessage(text: string): void;
  /** Shows a command's failure: its error text, unchanged, becomes the message. */
  fail(error: unknown): void;

  /**
   * The address field's text (the start page's search field shows it too) and whether its
   * suggestions may show. Not part of the window's render: only the fields that show it follow
   * its changes, so typing renders nothing else.
   */
  address: AddressEntry;
  /** The address field, so that shortcuts and new tabs can focus it. */
  addressFieldRef: RefObject<HTMLInputElement | null>;

  /**
   * The history list from the back end. Not part of the window's render: only the address field
   * and the history page follow it.
   */
  history: HistoryList;
  setHistory(history: HistoryEntry[]): void;
  downloads: DownloadRecord[];
  setDownloads(downloads: DownloadRecord[]): void;

  bookmarks: BookmarkState;
  dispatchBookmarks(action: BookmarkAction): void;
  /**
   * The window's first read of the stored tree, handing the old local list over (start-up step,
   * and the step every bookmark save waits for); marks the bookmarks loaded. Once it succeeded it
   * answers at once; after a failure the next call tries again.
   */
  loadStoredBookmarks(): Promise<void>;

  filterSettings: FilterSettingsView | null;
  setFilterSettings(settings: FilterSettingsView | null): void;

  settings: StoredSettings;
  updateSettings(change: Partial<StoredSettings>): void;

  tabTree: TabTreeNode[];
  setTabTree(tree: Update<TabTreeNode[]>): void;
  pinnedTabs: string[];
  setPinnedTabs(pinned: Update<string[]>): void;
  /** Custom tab names by tab id (internal pages use them too: "history", "Settings", ...). */
  tabNames: Record<string, string>;
  setTabNames(names: Update<Record<string, string>>): void;
  internalTabs: InternalTabLists;
  setInternalTabs(kind: InternalPageKind, ids: Update<string[]>): void;
  /** Turns an internal-page tab back into an ordinary tab (its page's tab name goes too). */
  leaveInternalPage(tabId: string): void;

  sidebarView: SidebarView;
  setSidebarView(view: SidebarView): void;
  findBarOpen: boolean;
  setFindBarOpen(open: boolean): void;
  /** The find bar's field while the bar is open. */
  findFieldRef: RefObject<HTMLInputElement | null>;
  downloadsPopoverOpen: boolean;
  setDownloadsPopoverOpen(open: boolean): void;
}

/** The tab or folder whose name is being edited in the sidebar, with the edited text. */
export interface NameEdit {
  id: string;
  text: string;
}

export interface NameEditing {
  tab: NameEdit | null;
  folder: NameEdit | null;
  setTabText(text: string): void;
  setFolderText(text: string): void;
  /** Stores the edited tab name (blank removes the custom name) and ends the edit. */
  saveTabName(tabId: string): void;
  cancelTabName(): void;
  /** Stores the edited folder title ("New Folder" when blank) and ends the edit. */
  saveTabFolderName(folderId: string): void;
  cancelTabFolderName(): void;
}

/** The sidebar's own state that its parts (rail, tab manager, strip, menu) share. */
export interface SidebarUiState {
  editing: NameEditing;
  contextMenuTarget: ContextMenuTarget | null;
  setContextMenuTarget(target: ContextMenuTarget | null): void;
  /** The tree row focused last, for the roving tab stop. */
  focusedRow: string;
  setFocusedRow(id: string): void;
}

/** Tab operations and the window's own handlers (sidebar, keyboard, launch requests). */
export interface TabOperations {
  selectTab(tabId: string): Promise<void>;
  closeTab(tabId: string): Promise<void>;
  createTab(privateTab?: boolean): Promise<void>;
  reopenClosedTab(): Promise<void>;
  duplicateTab(tabId: string): Promise<void>;
  createTabBelow(tabId: string): Promise<void>;
  cycleTabs(backwards: boolean): Promise<void>;
  /** Stores a tree and sends the tab order it implies. */
  reorderTabsFromTree(tree: TabTreeNode[]): Promise<void>;
  changeTabTree(action: TabTreeAction, reorder: boolean): Promise<void>;
  createTabFolder(): void;
  deleteTabFolder(folderId: string): Promise<void>;
  toggleTabFolder(folderId: string): void;
  moveTabToFolder(tabId: string, folderId: string): Promise<void>;
  togglePinned(tabId: string): void;
  startRename(id: string, type: "tab" | "folder"): void;
  /** `reload`, `go_back`, `go_forward` or `stop_loading` on the active tab, when there is one. */
  runTabCommand(command: "reload" | "go_back" | "go_forward" | "stop_loading"): Promise<void>;
  runShortcut(action: ShortcutAction): void;
  openLaunchRequest(request: LaunchRequest): Promise<void>;
  openUrlFromMenu(url: string): Promise<void>;
  placeOpenedTabInFolder(payload: unknown): Promise<void>;
}

/** The toolbar's operations that other regions and the window use. */
export interface ToolbarOperations {
  openFindBar(): void;
  closeFindBar(): void;
  /** Toggles the downloads popover; with `toggle` false it only opens it. */
  openDownloadsPopover(toggle?: boolean): void;
  /** Navigates the active tab (leaving an internal page); without one only sets the address text. */
  navigateActiveTab(url: string): Promise<void>;
  /** The address form's submit, also used by the start page's search form. */
  submitAddress(event?: FormEvent): Promise<void>;
}

/** The page area's operations: internal pages, history, split view. */
export interface PageAreaOperations {
  openHistoryPage(): Promise<void>;
  openAllDownloadsPage(): Promise<void>;
  openSettingsPage(): Promise<void>;
  openShortcutsPage(): Promise<void>;
  /** Ends a tab's internal page (removes it from every list and drops its custom name). */
  leaveInternalPage(tabId: string): void;
  openHistoryEntry(url: string): Promise<void>;
  confirmClearHistory(): Promise<void>;
  dropTabIntoSplit(side: SplitSide, tabId: string, otherTabId: string): Promise<void>;
  closeSplitView(): Promise<void>;
  /** The website tab that was active when Settings was last opened (its site is offered there). */
  settingsSiteTabId(): string | null;
}

/** The bookmarks manager's operations that the window and the toolbar use. */
export interface BookmarkOperations {
  importBookmarks(): Promise<void>;
  exportBookmarks(): Promise<void>;
  bookmarkActivePage(): void;
  openBookmark(url: string): Promise<void>;
  /** Changes the tree: shown at once and saved (applied to the tree as stored now). */
  editBookmarks(edit: BookmarkEdit): void;
}

export type WindowOperations = TabOperations & ToolbarOperations & PageAreaOperations & BookmarkOperations;

/** What a region hook receives: the state, and the latest operations for use after an await. */
export interface RegionHookInput {
  state: WindowState;
  actions: RefObject<WindowOperations>;
}

export interface BrowserWindowModel extends WindowState {
  operations: WindowOperations;
  /** The sidebar's own state (name editing, context menu, focused row); only the sidebar uses it. */
  sidebar: SidebarUiState;
  /** The same operations, refreshed after every render; for handlers registered once. */
  actions: RefObject<WindowOperations>;
}

export const BrowserWindowContext = createContext<BrowserWindowModel | null>(null);

/** The window's model; only inside BrowserWindowUi. */
export function useBrowserWindow(): BrowserWindowModel {
  const model = useContext(BrowserWindowContext);
  if (!model) throw new Error("useBrowserWindow is used outside BrowserWindowUi");
  return model;
}
