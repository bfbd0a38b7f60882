import type { ReactNode } from "react";
import { stripOrientation } from "../tabs/tabTree";
import { useBrowserWindow } from "../window/windowModel";
import { TabManager } from "./TabManager";

/** The sidebar: the tab manager (vertical strip) or the bookmarks manager. */
export function Sidebar({ bookmarks }: { bookmarks: ReactNode }) {
  const model = useBrowserWindow();
  const { sidebarCollapsed, sidebarWidth, tabPosition } = model.settings;
  const detached = stripOrientation(tabPosition) === "horizontal";
  const width = sidebarCollapsed ? 48 : sidebarWidth;
  const classes = ["sidebar", sidebarCollapsed ? "collapsed" : "", detached ? "tabs-detached" : ""].filter(Boolean).join(" ");
  return (
    <aside className={classes} style={{ width, flexBasis: width }}>
      <div id="sidebar-content" className="sidebar-content">
        {detached || model.sidebarView === "bookmarks" ? bookmarks : <TabManager />}
      </div>
    </aside>
  );
}
