import { useEffect, useRef } from "react";
import { invokeCommand } from "../bridge/backend";
import type { BrowserTab } from "../bridge/types";

/** How long after a tab list changes a new favicon is asked for. */
export const faviconDelayMs = 100;

function wantsFavicon(tab: BrowserTab): boolean {
  return !tab.loading && /^https?:/i.test(tab.url);
}

/**
 * Asks the back end for the favicon of every loaded web page once per tab and URL; the answer is
 * the stored image as a data URL, which the UI's security policy lets it show. An empty answer is
 * final for that URL; after a failure the tab is not asked again until its URL changes. Either
 * takes away the icon of the tab's previous page.
 */
export function useTabFavicons(desktopShell: boolean, tabs: BrowserTab[], setTabFavicon: (tabId: string, favicon: string | null) => void): void {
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
            setTabFavicon(tab.id, typeof favicon === "string" && favicon !== "" ? favicon : null);
          },
          () => {
            requested.current.delete(key);
            failedUrl.current.set(tab.id, tab.url);
            setTabFavicon(tab.id, null);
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
