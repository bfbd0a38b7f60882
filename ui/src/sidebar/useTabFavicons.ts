import { useEffect, useRef } from "react";
import { invokeCommand } from "../bridge/backend";
import type { BrowserTab } from "../bridge/types";

/** How long after a tab list changes a new favicon is asked for. */
export const faviconDelayMs = 100;

function wantsFavicon(tab: BrowserTab): boolean {
  return !tab.loading && /^https?:/i.test(tab.url);
}

/**
 * Asks the back end for the favicon of every loaded web page once per tab and URL. An empty
 * answer is final for that URL; after a failure the tab is not asked again until its URL changes.
 * Nothing is shown when a request fails.
 */
export function useTabFavicons(desktopShell: boolean, tabs: BrowserTab[], setTabFavicon: (tabId: string, favicon: string) => void): void {
  const requested = useRef(new Set<string>());
  const failedUrl = useRef(new Map<string, string>());
  // Pending requests by timer, with the key each one will ask for.
  const timers = useRef(new Map<ReturnType<typeof setTimeout>, string>());

  useEffect(() => {
    if (!desktopShell) return;
    for (const tab of tabs) {
      if (!wantsFavicon(tab)) continue;
      const failed = failedUrl.current.get(tab.id);
      if (failed === tab.url) continue;
      if (failed !== undefined) failedUrl.current.delete(tab.id);
      const key = `${tab.id}:${tab.url}`;
      if (requested.current.has(key)) continue;
      requested.current.add(key);
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        invokeCommand<string | null>("get_tab_favicon", { tabId: tab.id }).then(
          (favicon) => {
            if (typeof favicon === "string" && favicon !== "") setTabFavicon(tab.id, favicon);
          },
          () => {
            requested.current.delete(key);
            failedUrl.current.set(tab.id, tab.url);
          },
        );
      }, faviconDelayMs);
      timers.current.set(timer, key);
    }
  }, [desktopShell, tabs, setTabFavicon]);

  useEffect(() => {
    const pending = timers.current;
    const asked = requested.current;
    return () => {
      // A request that never went out may go out when the window renders again.
      for (const [timer, key] of pending) {
        clearTimeout(timer);
        asked.delete(key);
      }
      pending.clear();
    };
  }, []);
}
