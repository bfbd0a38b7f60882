import { useEffect, useState } from "react";
import { invokeCommand } from "../bridge/backend";
import type { TabSplit, TabsSnapshot } from "../bridge/types";
import type { SplitSide } from "../shortcuts/TabContextMenu";
import { websiteHost } from "../shortcuts/shortcuts";
import type { PageAreaOperations, RegionHookInput } from "../window/windowModel";
import { internalPageOf, internalTabNames, openInternalTab, type InternalPageKind } from "./internalPages";

/** The split the UI shows at once, before the back end's own report arrives. */
export function splitFromDrop(side: SplitSide, tabId: string, otherTabId: string): TabSplit {
  const tabFirst = side === "left" || side === "top";
  return {
    firstTabId: tabFirst ? tabId : otherTabId,
    secondTabId: tabFirst ? otherTabId : tabId,
    orientation: side === "left" || side === "right" ? "horizontal" : "vertical",
    firstPanePercent: 50,
  };
}

/** The page area's operations: internal pages as tabs, history, split view. */
export function usePageAreaOperations({ state, actions }: RegionHookInput): PageAreaOperations {
  const { current, fail, desktopShell, tabsLoaded } = state;
  const [settingsSiteTabId, setSettingsSiteTabId] = useState<string | null>(null);

  const createTabSnapshot = async () => {
    const snapshot = await invokeCommand<TabsSnapshot>("create_tab", {});
    state.applySnapshot(snapshot);
    return snapshot;
  };

  const setSettingsOpen = (open: boolean) => invokeCommand("set_settings_open", { open });

  /** Selects the kind's open tab, or opens a new one for it; false when opening failed. */
  const selectOrCreate = async (kind: InternalPageKind, earlySettingsOpen: boolean): Promise<boolean> => {
    const existing = openInternalTab(current.internalTabs[kind], current.tabs.map((tab) => tab.id));
    if (existing) {
      await actions.current.selectTab(existing);
      return true;
    }
    try {
      if (earlySettingsOpen) await setSettingsOpen(true);
      const snapshot = await createTabSnapshot();
      const tabId = snapshot.activeTabId;
      state.setInternalTabs(kind, (ids) => [...ids, tabId]);
      state.setTabNames((names) => ({ ...names, [tabId]: internalTabNames[kind] }));
      return true;
    } catch (error) {
      fail(error);
      if (earlySettingsOpen) setSettingsOpen(false).catch(() => {});
      return false;
    }
  };

  // Whether the active tab shows an internal page decides whether the back end parks the website
  // views; it is told once the first tab list arrived and after every change.
  const activeIsInternal = internalPageOf(state.internalTabs, state.activeTabId ?? undefined) !== undefined;
  useEffect(() => {
    if (!desktopShell || !tabsLoaded) return;
    setSettingsOpen(activeIsInternal).catch(fail);
  }, [desktopShell, tabsLoaded, activeIsInternal]);

  const pageContextMenu = state.settings.customPageContextMenu;
  useEffect(() => {
    if (!desktopShell || !tabsLoaded) return;
    invokeCommand("set_page_context_menu_enabled", { enabled: pageContextMenu }).catch(fail);
  }, [desktopShell, tabsLoaded, pageContextMenu]);

  return {
    async openHistoryPage() {
      if (!(await selectOrCreate("history", true))) return;
      try {
        state.setHistory(await invokeCommand("get_history"));
      } catch (error) {
        fail(error);
      }
    },
    async openAllDownloadsPage() {
      state.setDownloadsPopoverOpen(false);
      await selectOrCreate("downloads", true);
    },
    async openSettingsPage() {
      const active = current.tabs.find((tab) => tab.id === current.activeTabId);
      if (active && websiteHost(active.url) !== "") setSettingsSiteTabId(active.id);
      await selectOrCreate("settings", true);
    },
    async openShortcutsPage() {
      await selectOrCreate("shortcuts", false);
    },
    leaveInternalPage: state.leaveInternalPage,
    async openHistoryEntry(url: string) {
      if (current.activeTabId) {
        await actions.current.navigateActiveTab(url);
        return;
      }
      try {
        const snapshot = await createTabSnapshot();
        await invokeCommand("navigate", { tabId: snapshot.activeTabId, url });
      } catch (error) {
        fail(error);
      }
    },
    async confirmClearHistory() {
      if (!window.confirm("Clear all browsing history? Bookmarks will stay.")) return;
      try {
        await invokeCommand("clear_history");
        state.setHistory([]);
        state.setMessage("Browsing history cleared.");
      } catch (error) {
        fail(error);
      }
    },
    async dropTabIntoSplit(side: SplitSide, tabId: string, otherTabId: string) {
      try {
        let other = otherTabId;
        if (tabId === otherTabId) other = (await createTabSnapshot()).activeTabId;
        await invokeCommand("split_tab", { tabId, targetTabId: other, side });
        state.setSplit(splitFromDrop(side, tabId, other));
      } catch (error) {
        fail(error);
      }
      await invokeCommand("set_tab_dragging", { dragging: false, tabId: null, targetTabId: null }).catch(fail);
    },
    async closeSplitView() {
      try {
        await invokeCommand("clear_tab_split");
        state.setSplit(null);
      } catch (error) {
        fail(error);
      }
    },
    settingsSiteTabId: () => settingsSiteTabId,
  };
}
