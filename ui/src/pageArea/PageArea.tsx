import "./pageArea.css";
import { useEffect, useState } from "react";
import { invokeCommand } from "../bridge/backend";
import { lazyComponent } from "../lazyComponent";
import type { HistoryEntry } from "../bridge/types";
import type { HistoryPageProps } from "../pages/HistoryPage";
import { currentSiteDomain } from "../shortcuts/shortcuts";
import { useHistoryEntries, type HistoryList } from "../window/historyList";
import { useBrowserWindow, type BrowserWindowModel } from "../window/windowModel";
import { splitPaneStyle } from "./geometry";
import { internalPageOf, pageAreaView } from "./internalPages";
import { StartPage } from "./StartPage";
import { useFiltering } from "./useFiltering";
import { ViewSlot } from "./ViewSlot";

// The internal pages' code loads when one is first shown.
const DownloadsPage = lazyComponent(() => import("../pages/DownloadsPage").then((module) => module.DownloadsPage));
const HistoryPage = lazyComponent(() => import("../pages/HistoryPage").then((module) => module.HistoryPage));
const KeyboardShortcutsPage = lazyComponent(() => import("../pages/KeyboardShortcutsPage").then((module) => module.KeyboardShortcutsPage));
const SettingsPage = lazyComponent(() => import("../pages/SettingsPage").then((module) => module.SettingsPage));
const GeneralSection = lazyComponent(() => import("../pages/GeneralSection").then((module) => module.GeneralSection));
const AppearanceSection = lazyComponent(() => import("../pages/AppearanceSection").then((module) => module.AppearanceSection));
const PrivacySection = lazyComponent(() => import("../pages/PrivacySection").then((module) => module.PrivacySection));

/** Wait after the last change of the history search before asking the back end. */
export const historySearchDelayMs = 120;

/** Asks the back end for the history matching the search, once at start and after each change. */
function useHistorySearch(model: BrowserWindowModel, search: string) {
  const { desktopShell, setHistory, fail } = model;
  useEffect(() => {
    if (!desktopShell) return;
    let superseded = false;
    const timer = window.setTimeout(() => {
      invokeCommand<HistoryEntry[]>("search_history", { query: search }).then(
        (entries) => superseded || setHistory(entries),
        (error: unknown) => superseded || fail(error),
      );
    }, historySearchDelayMs);
    return () => {
      superseded = true;
      window.clearTimeout(timer);
    };
  }, [desktopShell, search, setHistory, fail]);
}

async function clearBrowsingData(model: BrowserWindowModel) {
  if (!window.confirm("Clear all website data and browsing history? Bookmarks will stay.")) return;
  try {
    await invokeCommand("clear_browsing_data");
    model.setMessage("Website data clearing started; it may take a moment. History was cleared.");
  } catch (error) {
    model.fail(error);
  }
}

/** The history page, following the window's history list on its own. */
function FollowedHistoryPage({ list, ...props }: Omit<HistoryPageProps, "history"> & { list: HistoryList }) {
  const history = useHistoryEntries(list);
  return <HistoryPage history={history} {...props} />;
}

/** The page area: an internal page, the start page, or room for the back end's website view. */
export function PageArea() {
  const model = useBrowserWindow();
  const { activeTab, operations } = model;
  const [historySearch, setHistorySearch] = useState("");
  useHistorySearch(model, historySearch);

  const kind = internalPageOf(model.internalTabs, model.activeTabId ?? undefined);
  const view = pageAreaView(kind, model.desktopShell, activeTab?.url);
  const settingsOpener = model.tabs.find((tab) => tab.id === operations.settingsSiteTabId());
  const filtering = useFiltering({
    settings: model.filterSettings,
    setSettings: model.setFilterSettings,
    currentSite: currentSiteDomain(activeTab?.url ?? "", kind === "settings", settingsOpener?.url ?? ""),
    fail: model.fail,
  });
  const closeActiveTab = () => {
    if (model.activeTabId) void operations.closeTab(model.activeTabId);
  };

  let content = null;
  switch (view) {
    case "downloads":
      content = <DownloadsPage downloads={model.downloads} onClose={closeActiveTab} setMessage={model.setMessage} />;
      break;
    case "settings":
      content = (
        <SettingsPage message={model.message} onClose={closeActiveTab}>
          <GeneralSection
            onManageBookmarks={() => {
              closeActiveTab();
              model.setSidebarView("bookmarks");
            }}
            pageContextMenu={model.settings.customPageContextMenu}
            setPageContextMenu={(enabled) => model.updateSettings({ customPageContextMenu: enabled })}
          />
          <AppearanceSection
            theme={model.settings.theme}
            setTheme={(theme) => model.updateSettings({ theme })}
            tabPosition={model.settings.tabPosition}
            sidebarSide={model.settings.sidebarSide}
            setPlacement={(placement) => model.updateSettings(placement)}
            sidebarWidth={model.settings.sidebarWidth}
          />
          <PrivacySection onNewPrivateTab={() => void operations.createTab(true)} onClearData={() => void clearBrowsingData(model)} filtering={filtering} />
        </SettingsPage>
      );
      break;
    case "shortcuts":
      content = <KeyboardShortcutsPage onClose={closeActiveTab} />;
      break;
    case "history":
      content = (
        <FollowedHistoryPage
          list={model.history}
          search={historySearch}
          setSearch={setHistorySearch}
          onOpen={(url) => void operations.openHistoryEntry(url)}
          onClose={closeActiveTab}
        />
      );
      break;
    case "start":
      content = (
        <StartPage
          address={model.address}
          onSubmit={(event) => void operations.submitAddress(event)}
          onNavigate={(url) => void operations.navigateActiveTab(url)}
          hasShell={model.desktopShell}
          message={model.message}
          paneStyle={splitPaneStyle(model.split, model.activeTabId ?? undefined)}
        />
      );
      break;
    case "website":
      break;
  }

  return (
    <ViewSlot
      reportBounds={model.desktopShell}
      downloadsPopoverOpen={model.downloadsPopoverOpen}
      setMessage={model.setMessage}
      toast={model.message && activeTab?.url ? model.message : undefined}
    >
      {content}
    </ViewSlot>
  );
}
