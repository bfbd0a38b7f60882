import { useLayoutEffect, useRef, type CSSProperties } from "react";
import { useBookmarkOperations } from "../bookmarks/useBookmarkOperations";
import { lazyComponent } from "../lazyComponent";
import { PageArea } from "../pageArea/PageArea";
import { usePageAreaOperations } from "../pageArea/usePageAreaOperations";
import { Sidebar } from "../sidebar/Sidebar";
import { useSidebarUiState } from "../sidebar/sidebarState";
import { useSidebarEvents } from "../sidebar/useSidebarEvents";
import { useTabFavicons } from "../sidebar/useTabFavicons";
import { collapsedSidebarWidth } from "../sidebar/Sidebar";
import { DetachedTabStrip } from "../sidebar/DetachedTabStrip";
import { useDocumentTheme } from "../styles/theme";
import { useTabOperations } from "../tabs/useTabOperations";
import { stripOrientation } from "../tabs/tabTree";
import { Toolbar } from "../toolbar/Toolbar";
import { useToolbarOperations } from "../toolbar/useToolbarOperations";
import { BrowserWindowContext, type BrowserWindowModel, type WindowOperations } from "./windowModel";
import { activeTabTitleName, useWindowTitle } from "./windowTitle";
import { useStartup } from "./useStartup";
import { useWindowKeyboard } from "./useWindowKeyboard";
import { useWindowState } from "./useWindowState";

// The bookmarks manager's code loads when the bookmarks are first shown.
const BookmarksManager = lazyComponent(() => import("../bookmarks/BookmarksManager").then((module) => module.BookmarksManager));

/**
 * The page every browser window shows: it mirrors the window's tabs from the back end, keeps the
 * tab organisation only the UI knows, and lays out the sidebar, the toolbar and the page area.
 */
export function BrowserWindowUi() {
  const state = useWindowState();
  // Filled after every render; handlers registered once (events, timers) call through it.
  const actions = useRef<WindowOperations>({} as WindowOperations);
  const input = { state, actions };
  const tabs = useTabOperations(input);
  const operations: WindowOperations = {
    ...tabs.operations,
    ...useToolbarOperations(input),
    ...usePageAreaOperations(input),
    ...useBookmarkOperations(input),
  };
  useLayoutEffect(() => {
    actions.current = operations;
  });
  const sidebar = useSidebarUiState(tabs.editing);
  const model: BrowserWindowModel = { ...state, operations, actions, sidebar };

  useStartup(state, actions);
  useSidebarEvents(model);
  useTabFavicons(state.desktopShell, state.tabs, state.setTabFavicon);
  useWindowKeyboard(model);
  useWindowTitle(state.desktopShell, activeTabTitleName(state.activeTab, state.tabNames), state.fail);
  useDocumentTheme(state.settings.theme);

  const { tabPosition, sidebarSide, sidebarCollapsed } = state.settings;
  const detached = stripOrientation(tabPosition) === "horizontal";
  return (
    <BrowserWindowContext.Provider value={model}>
      <div
        className="browser-shell"
        data-tab-position={tabPosition}
        data-sidebar-side={sidebarSide}
        data-sidebar-collapsed={String(sidebarCollapsed)}
        style={{ "--sidebar-width": `${sidebarCollapsed ? collapsedSidebarWidth : state.settings.sidebarWidth}px` } as CSSProperties}
      >
        {detached ? <DetachedTabStrip /> : null}
        <Sidebar bookmarks={<BookmarksManager />} />
        <main className="main-column">
          <Toolbar />
          <PageArea />
        </main>
      </div>
    </BrowserWindowContext.Provider>
  );
}
