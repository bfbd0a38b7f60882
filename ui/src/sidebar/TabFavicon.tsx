import { Earth, LoaderCircle, Sparkles } from "lucide-react";
import type { BrowserTab } from "../bridge/types";
import { useBrowserWindow } from "../window/windowModel";

/** A tab's icon: a spinner while it loads, its favicon, a globe for a page, sparkles for a new tab. */
export function TabFavicon({ tab }: { tab: BrowserTab }) {
  const { tabFavicons, setTabFavicon } = useBrowserWindow();
  const favicon = tabFavicons[tab.id];
  let icon;
  if (tab.loading) icon = <LoaderCircle size={15} className="spin" aria-hidden />;
  else if (favicon) icon = <img src={favicon} alt="" width={16} height={16} onError={() => setTabFavicon(tab.id, null)} />;
  else if (tab.url) icon = <Earth size={15} aria-hidden />;
  else icon = <Sparkles size={15} aria-hidden />;
  return <span className={tab.loading ? "tab-favicon is-loading" : "tab-favicon"}>{icon}</span>;
}
