import { useEffect, useRef } from "react";
import { invokeCommand } from "../bridge/backend";
import type { BrowserTab } from "../bridge/types";

/** How long after a tab list changes a new favicon is asked for. */
export const faviconDelayMs = 100;

function wantsFavicon(tab: BrowserTab): boolean {
  return !tab.loading && /^https?:/i.test(tab.url);
}

/**
 * Asks the back end for the favicon of every loaded web page once each time a tab's URL changes;
 * the answer is the stored image as a data URL, which the UI's security policy lets it show. An
 * empty answer is final for that URL; after a failure the tab is not asked again until its URL
 * changes. Either takes away the icon of the tab's previous page.
 */
export function useTabFavicons(desktopShell: boolean, tabs: BrowserTab[], setTabFavicon: (tabId: string, favicon: string | null) => void): void {
  // The URL each tab was last asked for: a tab is asked again whenever its URL changes, also
  // back to a page it showed before.
  const askedUrl = useRef(new Map<string, string>());
  const failedUrl = useRef(new Map<string, string>());
  // Pending requests by timer, with the tab each one will ask for.
  const timers = useRef(new Map<ReturnType<typeof setTimeout>, string>());

  useEffect(() => {
    if (!desktopShell) return;
    for (const tab of tabs) {
      if (!wantsFavicon(tab)) continue;
      const failed = failedUrl.current.get(tab.id);
      if (failed === tab.url) continue;
      if (failed !== undefined) failedUrl.current.delete(tab.id);
      if (askedUrl.current.get(tab.id) === tab.url) continue;
      askedUrl.current.set(tab.id, tab.url);
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        invokeCommand<string | null>("get_tab_favicon", { tabId: tab.id }).then(
          (favicon) => {
            setTabFavicon(tab.id, typeof favicon === "string" && favicon !== "" ? favicon : null);
          },
          () => {
            failedUrl.current.set(tab.id, tab.url);
            setTabFavicon(tab.id, null);
          },
        );
      }, faviconDelayMs);
      timers.current.set(timer, tab.id);
    }
  }, [desktopShell, tabs, setTabFavicon]);

  useEffect(() => {
    const pending = timers.current;
    const asked = askedUrl.current;
    return () => {
      // A request that never went out may go out when the window renders again.
      for (const [timer, tabId] of pending) {
        clearTimeout(timer);
        asked.delete(tabId);
      }
      pending.clear();
    };
  }, []);
}
