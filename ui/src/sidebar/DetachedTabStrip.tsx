import { useBrowserWindow } from "../window/windowModel";
import { TabManager } from "./TabManager";

/** The tab strip above or below the window, for the tab positions "top" and "bottom". */
export function DetachedTabStrip() {
  const { settings } = useBrowserWindow();
  return (
    <section className={`detached-tab-strip ${settings.tabPosition}`} aria-label="Open tabs">
      <TabManager />
    </section>
  );
}
