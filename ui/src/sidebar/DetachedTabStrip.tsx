import { useBrowserWindow } from "../window/windowModel";
import { TabManager } from "./TabManager";
import { useContextMenuOpener } from "./useContextMenuOpener";

/** The tab strip across the window, for the tab positions "top" and "bottom". */
export function DetachedTabStrip() {
  const { settings } = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  return (
    <section className={`detached-tab-strip ${settings.tabPosition}`} aria-label="Open tabs" onKeyDown={openMenu.fromKey}>
      <TabManager />
    </section>
  );
}
