import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { bookmarkReducer, initialBookmarkState } from "../bookmarks/bookmarkModel";
import { storedBookmarksLoader } from "../bookmarks/bookmarkSync";
import { currentDesktopShell } from "../bridge/desktopShell";
import { errorText, snapshotBelongsToWindow } from "../bridge/backend";
import type { BrowserTab, DownloadRecord, FilterSettingsView, HistoryEntry, TabSplit, TabsSnapshot } from "../bridge/types";
import { internalPageKinds, withoutTab } from "../pageArea/internalPages";
import { readLegacyBookmarks } from "../settings/storage";
import { reconcileTabTree } from "../tabs/tabTree";
import { createAddressEntry } from "../toolbar/addressEntry";
import {
  readOrganisation,
  readPreferences,
  usePersistedOrganisation,
  usePersistedPreferences,
} from "./windowStorage";
import { createHistoryList } from "./historyList";
import { keepUnchangedTabs } from "./keepUnchangedTabs";
import { latestPerFrame } from "./latestPerFrame";
import type { CurrentCopies, InternalPageKind, SidebarView, StoredSettings, Update, WindowState } from "./windowModel";

function resolve<T>(update: Update<T>, current: T): T {
  return typeof update === "function" ? (update as (value: T) => T)(current) : update;
}

/** The ids of `ids` that are open tabs; the very same list when nothing is dropped. */
function keepOpen(ids: string[], open: ReadonlySet<string>): string[] {
  const kept = ids.filter((id) => open.has(id));
  return kept.length === ids.length ? ids : kept;
}

function keepOpenNames(names: Record<string, string>, open: ReadonlySet<string>): Record<string, string> {
  const entries = Object.entries(names);
  const kept = entries.filter(([id]) => open.has(id));
  return kept.length === entries.length ? names : Object.fromEntries(kept);
}

/**
 * The shared state of one browser window, with current copies that change the moment a value is
 * set (handlers that run after an await read those), and the step that applies a tab list.
 */
export function useWindowState(): WindowState {
  const [desktopShell] = useState(() => currentDesktopShell() !== undefined);
  const [windowLabel] = useState(() => currentDesktopShell()?.windowLabel ?? "main");
  const current = useRef<CurrentCopies | null>(null);
  if (current.current === null) {
    const organisation = readOrganisation(windowLabel);
    current.current = { tabs: [], activeTabId: null, ...organisation };
  }
  const copies = current.current;

  const [tabs, setTabsState] = useState<BrowserTab[]>([]);
  const [activeTabId, setActiveTabIdState] = useState<string | null>(null);
  const [tabsLoaded, setTabsLoaded] = useState(false);
  const [tabTree, setTabTreeState] = useState(copies.tabTree);
  const [pinnedTabs, setPinnedTabsState] = useState(copies.pinnedTabs);
  const [tabNames, setTabNamesState] = useState(copies.tabNames);
  const [internalTabs, setInternalTabsState] = useState(copies.internalTabs);

  const [settings, setSettings] = useState<StoredSettings>(readPreferences);
  const [split, setSplit] = useState<TabSplit | null>(null);
  const [tabFavicons, setTabFavicons] = useState<Record<string, string>>({});
  const [message, setMessage] = useState("");
  const [address] = useState(createAddressEntry);
  const [history] = useState(createHistoryList);
  const [downloads, setDownloadsState] = useState<DownloadRecord[]>([]);
  // Lists from the back end: anything but a list counts as an empty one.
  const setHistory = useCallback((list: HistoryEntry[]) => history.replace(list), [history]);
  const setDownloads = useCallback((list: DownloadRecord[]) => setDownloadsState(Array.isArray(list) ? list : []), []);
  const [bookmarks, dispatchBookmarks] = useReducer(bookmarkReducer, undefined, () => initialBookmarkState(readLegacyBookmarks()));
  const [loadStoredBookmarks] = useState(() => storedBookmarksLoader((nodes) => dispatchBookmarks({ type: "loaded", nodes })));
  const [filterSettings, setFilterSettings] = useState<FilterSettingsView | null>(null);
  const [sidebarView, setSidebarView] = useState<SidebarView>("tabs");
  const [findBarOpen, setFindBarOpen] = useState(false);
  const [downloadsPopoverOpen, setDownloadsPopoverOpen] = useState(false);
  const addressFieldRef = useRef<HTMLInputElement | null>(null);
  const findFieldRef = useRef<HTMLInputElement | null>(null);

  const setTabTree = useCallback(
    (update: Update<CurrentCopies["tabTree"]>) => {
      const next = resolve(update, copies.tabTree);
      if (next === copies.tabTree) return;
      copies.tabTree = next;
      setTabTreeState(next);
    },
    [copies],
  );
  const setPinnedTabs = useCallback(
    (update: Update<string[]>) => {
      const next = resolve(update, copies.pinnedTabs);
      if (next === copies.pinnedTabs) return;
      copies.pinnedTabs = next;
      setPinnedTabsState(next);
    },
    [copies],
  );
  const setTabNames = useCallback(
    (update: Update<Record<string, string>>) => {
      const next = resolve(update, copies.tabNames);
      if (next === copies.tabNames) return;
      copies.tabNames = next;
      setTabNamesState(next);
    },
    [copies],
  );
  const setInternalTabs = useCallback(
    (kind: InternalPageKind, update: Update<string[]>) => {
      const next = resolve(update, copies.internalTabs[kind]);
      if (next === copies.internalTabs[kind]) return;
      copies.internalTabs = { ...copies.internalTabs, [kind]: next };
      setInternalTabsState(copies.internalTabs);
    },
    [copies],
  );

  // A tab that leaves its internal page becomes an ordinary tab, without the page's tab name.
  const leaveInternalPage = useCallback(
    (tabId: string) => {
      const lists = withoutTab(copies.internalTabs, tabId);
      if (lists === copies.internalTabs) return;
      for (const kind of internalPageKinds) setInternalTabs(kind, lists[kind]);
      setTabNames((names) => {
        if (!(tabId in names)) return names;
        const { [tabId]: _removed, ...rest } = names;
        return rest;
      });
    },
    [copies, setInternalTabs, setTabNames],
  );

  // After every applied tab list: the tree follows the tabs, and the names and internal-tab lists
  // forget closed tabs. Pinned and downloads tabs keep stale ids; they can never show again.
  const tidyAfterTabList = useCallback(
    (windowTabs: BrowserTab[]) => {
      const reconciled = reconcileTabTree(copies.tabTree, windowTabs);
      if (JSON.stringify(reconciled) !== JSON.stringify(copies.tabTree)) setTabTree(reconciled);
      const open = new Set(windowTabs.map((tab) => tab.id));
      setTabNames((names) => keepOpenNames(names, open));
      for (const kind of ["history", "settings", "shortcuts"] as const) setInternalTabs(kind, (ids) => keepOpen(ids, open));
    },
    [copies, setTabTree, setTabNames, setInternalTabs],
  );

  // The tab list the window last drew: what a new list changes (the active tab or its URL, a tab
  // that navigated) is measured against it, also when the current copies already hold a list
  // that waits for the next frame.
  const drawnTabList = useRef<{ tabs: BrowserTab[]; activeTabId: string | null }>({ tabs: [], activeTabId: null });
  const applyTabList = useCallback(
    (snapshot: TabsSnapshot) => {
      const active = snapshot.activeTabId || null;
      const drawn = drawnTabList.current;
      const tabs = keepUnchangedTabs(drawn.tabs, snapshot.tabs);
      // The address field follows the active tab only when it changes, or its URL does: a title or
      // loading change of any tab must not wipe what the person is typing.
      const urlOf = (tabs: readonly BrowserTab[], id: string | null) => tabs.find((tab) => tab.id === id)?.url ?? "";
      const activeUrl = urlOf(tabs, active);
      const addressFollows = active !== drawn.activeTabId || activeUrl !== urlOf(drawn.tabs, drawn.activeTabId);
      // A tab that navigated has left its internal page, however it navigated (a row of the
      // suggestions popup navigates in the back end, without the UI).
      const urlsBefore = new Map(drawn.tabs.map((tab) => [tab.id, tab.url]));
      const navigated = tabs.filter((tab) => urlsBefore.has(tab.id) && urlsBefore.get(tab.id) !== tab.url);
      drawnTabList.current = { tabs, activeTabId: active };
      copies.tabs = tabs;
      copies.activeTabId = active;
      setTabsState(tabs);
      setActiveTabIdState(active);
      setTabsLoaded(true);
      // The suggestions were for the text the field no longer shows.
      if (addressFollows) address.change({ text: activeUrl, suggestionsOpen: false });
      for (const tab of navigated) leaveInternalPage(tab.id);
      tidyAfterTabList(tabs);
    },
    [copies, address, tidyAfterTabList, leaveInternalPage],
  );
  const isOwnTabList = useCallback(
    (snapshot: TabsSnapshot) =>
      snapshot !== null && typeof snapshot === "object" && Array.isArray(snapshot.tabs) && snapshotBelongsToWindow(snapshot.tabs, windowLabel),
    [windowLabel],
  );

  // A page's load sends several tab lists within milliseconds (loading, committed, title,
  // finished): the current copies take each at once, and the window draws the latest once, at
  // its next frame, leaving the processor to the loading page meanwhile. Every other event of the
  // back end, and the answer of a tab command, comes after the lists sent before it: the waiting
  // list is drawn before such an event is handled, and an answer replaces it.
  const applyTabListRef = useRef(applyTabList);
  applyTabListRef.current = applyTabList;
  const [tabListEvents] = useState(() => latestPerFrame<TabsSnapshot>((snapshot) => applyTabListRef.current(snapshot)));
  useEffect(() => tabListEvents.drop, [tabListEvents]);
  const applySnapshot = useCallback(
    (snapshot: TabsSnapshot) => {
      if (!isOwnTabList(snapshot)) return;
      tabListEvents.drop();
      applyTabList(snapshot);
    },
    [isOwnTabList, tabListEvents, applyTabList],
  );
  const applyTabListEvent = useCallback(
    (snapshot: TabsSnapshot) => {
      if (!isOwnTabList(snapshot)) return;
      copies.tabs = keepUnchangedTabs(copies.tabs, snapshot.tabs);
      copies.activeTabId = snapshot.activeTabId || null;
      tabListEvents.push(snapshot);
    },
    [copies, isOwnTabList, tabListEvents],
  );

  const setTabFavicon = useCallback((tabId: string, favicon: string | null) => {
    setTabFavicons((favicons) => {
      if (favicon === null) {
        if (!(tabId in favicons)) return favicons;
        const { [tabId]: _dropped, ...rest } = favicons;
        return rest;
      }
      return favicons[tabId] === favicon ? favicons : { ...favicons, [tabId]: favicon };
    });
  }, []);

  const fail = useCallback((error: unknown) => setMessage(errorText(error)), []);
  const updateSettings = useCallback((change: Partial<StoredSettings>) => setSettings((old) => ({ ...old, ...change })), []);

  usePersistedPreferences(settings);
  usePersistedOrganisation(windowLabel, { tabTree, pinnedTabs, tabNames, internalTabs }, tabs);

  const activeTab = useMemo(() => tabs.find((tab) => tab.id === activeTabId), [tabs, activeTabId]);

  return {
    desktopShell,
    windowLabel,
    tabs,
    activeTabId,
    activeTab,
    tabsLoaded,
    current: copies,
    applySnapshot,
    applyTabListEvent,
    flushTabListEvent: tabListEvents.flush,
    split,
    setSplit,
    tabFavicons,
    setTabFavicon,
    message,
    setMessage,
    fail,
    address,
    addressFieldRef,
    history,
    setHistory,
    downloads,
    setDownloads,
    bookmarks,
    dispatchBookmarks,
    loadStoredBookmarks,
    filterSettings,
    setFilterSettings,
    settings,
    updateSettings,
    tabTree,
    setTabTree,
    pinnedTabs,
    setPinnedTabs,
    tabNames,
    setTabNames,
    internalTabs,
    setInternalTabs,
    leaveInternalPage,
    sidebarView,
    setSidebarView,
    findBarOpen,
    setFindBarOpen,
    findFieldRef,
    downloadsPopoverOpen,
    setDownloadsPopoverOpen,
  };
}
