import { useLayoutEffect, type RefObject } from "react";
import { invokeCommand, listenEvent } from "../bridge/backend";
import type {
  BookmarkNode,
  DownloadRecord,
  FilterSettingsView,
  HistoryEntry,
  LaunchRequest,
  TabSplit,
  TabsSnapshot,
} from "../bridge/types";
import { normalizeShortcutAction } from "../shortcuts/shortcuts";
import type { WindowOperations, WindowState } from "./windowModel";

type Handler = (payload: unknown) => void;

const tabsChangedEvent = "browser://tabs-changed";

const asList = <T>(payload: unknown): T[] => (Array.isArray(payload) ? (payload as T[]) : []);
const asSplit = (payload: unknown): TabSplit | null =>
  payload !== null && typeof payload === "object" ? (payload as TabSplit) : null;
const asLaunchRequest = (payload: unknown): LaunchRequest | null =>
  payload !== null && typeof payload === "object" ? (payload as LaunchRequest) : null;

/**
 * The window's events, in the order they are subscribed. Each handler reads only the payload
 * and reaches the window's operations through `actions`, which always holds their latest form.
 */
export function windowEventHandlers(state: WindowState, actions: RefObject<WindowOperations>): [string, Handler][] {
  const run = () => actions.current;
  return [
    [tabsChangedEvent, (payload) => state.applyTabListEvent(payload as TabsSnapshot)],
    ["browser://page-pointer-down", () => state.addressFieldRef.current?.blur()],
    ["browser://open-settings", () => void run().openSettingsPage()],
    ["browser://show-history", () => void run().openHistoryPage()],
    ["browser://show-downloads", () => run().openDownloadsPopover(false)],
    ["browser://show-shortcuts", () => void run().openShortcutsPage()],
    ["browser://history-changed", (payload) => state.setHistory(asList<HistoryEntry>(payload))],
    ["browser://bookmarks-changed", (payload) => state.dispatchBookmarks({ type: "replaced", nodes: asList<BookmarkNode>(payload) })],
    ["browser://open-url-from-menu", (payload) => typeof payload === "string" && void run().openUrlFromMenu(payload)],
    ["browser://import-bookmarks", () => void run().importBookmarks()],
    ["browser://export-bookmarks", () => void run().exportBookmarks()],
    ["browser://clear-history-request", () => void run().confirmClearHistory()],
    ["browser://downloads-changed", (payload) => state.setDownloads(asList<DownloadRecord>(payload))],
    ["browser://launch-request", (payload) => {
      const request = asLaunchRequest(payload);
      if (request) void run().openLaunchRequest(request);
    }],
    ["browser://split-changed", (payload) => state.setSplit(asSplit(payload))],
  ];
}

/**
 * Subscribes in turn, each after the previous one completed; stops everything once `stopped`.
 * A subscription that fails is reported and the next one still made. Every event but the tab
 * lists first lets a waiting tab list be applied.
 */
async function subscribeInOrder(
  state: WindowState,
  events: [string, Handler][],
  isStopped: () => boolean,
  keep: (stop: () => void) => void,
) {
  for (const [name, handler] of events) {
    if (isStopped()) return;
    try {
      const stop = await listenEvent(name, (event) => {
        if (isStopped()) return;
        if (name !== tabsChangedEvent) state.flushTabListEvent();
        handler(event.payload);
      });
      keep(stop);
    } catch (error) {
      if (!isStopped()) state.fail(error);
    }
  }
}

/**
 * The window's start-up: subscriptions, the first state from the back end, the launch request
 * and the lists. A failed subscription or query before the bookmarks becomes the message and
 * start-up goes on; a failure from loading the bookmarks on skips the remaining steps and becomes
 * the message. The window stays usable with what it received so far.
 *
 * It starts as soon as the first render is in the document, before the page paints it, so the
 * back end answers the first calls while the engine lays out and paints the window.
 */
export function useStartup(state: WindowState, actions: RefObject<WindowOperations>): void {
  useLayoutEffect(() => {
    if (!state.desktopShell) {
      state.dispatchBookmarks({ type: "loaded" });
      return;
    }
    let stopped = false;
    const stops: (() => void)[] = [];
    const keep = (stop: () => void) => {
      if (stopped) stop();
      else stops.push(stop);
    };
    const isStopped = () => stopped;

    const start = async () => {
      await subscribeInOrder(state, windowEventHandlers(state, actions), isStopped, keep);
      if (stopped) return;
      invokeCommand<TabSplit | null>("get_split_tabs").then((split) => !stopped && state.setSplit(asSplit(split)), state.fail);
      invokeCommand<FilterSettingsView>("get_filter_settings").then((view) => !stopped && state.setFilterSettings(view), state.fail);
      await subscribeInOrder(
        state,
        [["browser://shortcut", (payload) => {
          const action = typeof payload === "string" ? normalizeShortcutAction(payload) : undefined;
          if (action) actions.current.runShortcut(action);
        }]],
        isStopped,
        keep,
      );
      if (stopped) return;
      try {
        await state.loadStoredBookmarks();
        if (stopped) return;
        state.applySnapshot(await invokeCommand<TabsSnapshot>("get_browser_state"));
        const request = await invokeCommand<LaunchRequest | null>("take_launch_request");
        const launch = asLaunchRequest(request);
        if (launch && !stopped) await actions.current.openLaunchRequest(launch);
        const history = await invokeCommand<HistoryEntry[]>("get_history");
        if (!stopped) state.setHistory(asList<HistoryEntry>(history));
        const downloads = await invokeCommand<DownloadRecord[]>("get_downloads");
        if (!stopped) state.setDownloads(asList<DownloadRecord>(downloads));
      } catch (error) {
        if (!stopped) state.fail(error);
      }
    };
    void start();
    return () => {
      stopped = true;
      for (const stop of stops.splice(0)) stop();
    };
    // Runs once per window: every handler reaches the latest state through stable setters and
    // `actions`.
  }, []);
}
