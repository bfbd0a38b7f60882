import { invokeCommand } from "../bridge/backend";
import { lazyComponent } from "../lazyComponent";
import { allFolders } from "../tabs/tabTree";
import { useBrowserWindow } from "../window/windowModel";
import { isWebsiteUrl } from "./tabRows";

// The menu's code loads when a menu first opens.
const TabContextMenu = lazyComponent(() => import("../shortcuts/TabContextMenu").then((module) => module.TabContextMenu));

/** The tab or folder context menu of the sidebar, while one is open. */
export function TabContextMenuHost() {
  const model = useBrowserWindow();
  const { sidebar, operations } = model;
  const target = sidebar.contextMenuTarget;
  if (!target) return null;
  const close = () => sidebar.setContextMenuTarget(null);
  // A new menu for every opening, so its inline lists start closed.
  const key = `${target.type}:${target.id}:${target.x}:${target.y}`;
  if (target.type === "folder") {
    return (
      <TabContextMenu
        key={key}
        kind="folder"
        target={target}
        onClose={close}
        onRename={() => operations.startRename(target.id, "folder")}
        onDeleteFolder={() => void operations.deleteTabFolder(target.id)}
      />
    );
  }
  const tabId = target.id;
  const tab = model.current.tabs.find((candidate) => candidate.id === tabId);
  const split = model.split;
  return (
    <TabContextMenu
      key={key}
      kind="tab"
      target={target}
      onClose={close}
      pinned={model.pinnedTabs.includes(tabId)}
      isWebsite={isWebsiteUrl(tab?.url ?? "")}
      inSplit={split !== null && (split.firstTabId === tabId || split.secondTabId === tabId)}
      folders={allFolders(model.tabTree).map((folder) => ({ id: folder.id, title: folder.type === "folder" ? folder.title : "" }))}
      onRename={() => operations.startRename(tabId, "tab")}
      onTogglePin={() => operations.togglePinned(tabId)}
      onReload={() => void invokeCommand("reload", { tabId }).catch(model.fail)}
      onNewTabBelow={() => void operations.createTabBelow(tabId)}
      onDuplicate={() => void operations.duplicateTab(tabId)}
      onSplit={(side) => {
        // The other tab is the active one, or this tab itself when it is active (a new tab is opened).
        void model.actions.current.dropTabIntoSplit(side, tabId, model.current.activeTabId ?? tabId);
      }}
      onUnsplit={() => void operations.closeSplitView()}
      onMoveToFolder={(folderId) => void operations.moveTabToFolder(tabId, folderId)}
      onCloseTab={() => void operations.closeTab(tabId)}
    />
  );
}
