import { CircleDot, PanelLeftClose, PanelLeftOpen } from "lucide-react";
import type { ReactNode } from "react";
import { ToggleButton, ToggleButtonGroup } from "react-aria-components";
import { QuietButton } from "../bridge/controls";
import { stripOrientation } from "../tabs/tabTree";
import { useBrowserWindow, type SidebarView } from "../window/windowModel";
import { productName } from "../window/windowTitle";
import { SidebarRail } from "./SidebarRail";
import { SidebarSizer } from "./SidebarSizer";
import { TabContextMenuHost } from "./TabContextMenuHost";
import { TabManager } from "./TabManager";
import { useContextMenuOpener } from "./useContextMenuOpener";
import "./sidebar.css";

export const collapsedSidebarWidth = 48;

/** The sidebar: brand row, the collapsed rail, the tab manager or the bookmarks, and the sizer. */
export function Sidebar({ bookmarks }: { bookmarks: ReactNode }) {
  const model = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  const { sidebarCollapsed: collapsed, sidebarWidth, tabPosition } = model.settings;
  const detached = stripOrientation(tabPosition) === "horizontal";
  const width = collapsed ? collapsedSidebarWidth : sidebarWidth;
  const classes = ["sidebar", collapsed ? "collapsed" : "", detached ? "tabs-detached" : ""].filter(Boolean).join(" ");
  const collapseLabel = collapsed ? "Expand sidebar" : "Collapse sidebar";
  return (
    <aside className={classes} style={{ width, flexBasis: width }} onKeyDown={openMenu.fromKey}>
      <div className="sidebar-brand">
        <CircleDot size={18} aria-hidden className="brand-mark" />
        <span className="brand-name">{productName}</span>
        <QuietButton
          className="sidebar-collapse"
          aria-label={collapseLabel}
          title={collapseLabel}
          aria-expanded={!collapsed}
          aria-controls="sidebar-content"
          onClick={() => model.updateSettings({ sidebarCollapsed: !collapsed })}
        >
          {collapsed ? <PanelLeftOpen size={16} aria-hidden /> : <PanelLeftClose size={16} aria-hidden />}
        </QuietButton>
      </div>
      {collapsed && !detached ? <SidebarRail /> : null}
      <div id="sidebar-content" className="sidebar-content">
        {detached ? (
          bookmarks
        ) : (
          <>
            <ToggleButtonGroup
              className="sidebar-views"
              aria-label="Sidebar views"
              selectionMode="single"
              disallowEmptySelection
              selectedKeys={[model.sidebarView]}
              onSelectionChange={(keys) => {
                const [view] = [...keys];
                if (view === "tabs" || view === "bookmarks") model.setSidebarView(view as SidebarView);
              }}
            >
              <ToggleButton id="tabs" className="sidebar-view">
                Tabs
              </ToggleButton>
              <ToggleButton id="bookmarks" className="sidebar-view">
                Bookmarks
              </ToggleButton>
            </ToggleButtonGroup>
            <div className="sidebar-panel">{model.sidebarView === "tabs" ? <TabManager /> : bookmarks}</div>
          </>
        )}
      </div>
      <TabContextMenuHost />
      <SidebarSizer />
    </aside>
  );
}
