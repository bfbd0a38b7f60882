import { Earth, LoaderCircle, Sparkles } from "lucide-react";
import type { BrowserTab } from "../bridge/types";
import { useBrowserWindow } from "../window/windowModel";

/**
 * A tab's icon: a spinner while it loads, its favicon, a globe for a page, sparkles for a new tab.
 * `onBroken` runs when the favicon's image cannot be shown.
 */
export function TabIcon({ tab, favicon, onBroken }: { tab: BrowserTab; favicon: string | undefined; onBroken: () => void }) {
  let icon;
  if (tab.loading) icon = <LoaderCircle size={15} className="spin" aria-hidden />;
  else if (favicon) icon = <img src={favicon} alt="" width={16} height={16} onError={onBroken} />;
  else if (tab.url) icon = <Earth size={15} aria-hidden />;
  else icon = <Sparkles size={15} aria-hidden />;
  return <span className={tab.loading ? "tab-favicon is-loading" : "tab-favicon"}>{icon}</span>;
}

/** A tab's icon with the window's favicon of the tab. */
export function TabFavicon({ tab }: { tab: BrowserTab }) {
  const { tabFavicons, setTabFavicon } = useBrowserWindow();
  return <TabIcon tab={tab} favicon={tabFavicons[tab.id]} onBroken={() => setTabFavicon(tab.id, null)} />;
}
