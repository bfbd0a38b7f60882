import { Plus, Terminal } from "lucide-react";
import type { MouseEvent } from "react";
import { invokeCommand } from "../bridge/backend";
import type { TreeEntry } from "../tabs/tabTree";
import { PinnedTabButton } from "../tabs/TabTreeRows";
import { useBrowserWindow } from "../window/windowModel";
import { TabFavicon } from "./TabFavicon";
import { modifierName } from "./TabManager";
import { tabDisplayName, tabListRows } from "./tabRows";
import { useContextMenuOpener } from "./useContextMenuOpener";

/** One tree row as a rail button: a folder toggles, a tab is selected. */
function RailEntry({ entry }: { entry: TreeEntry }) {
  const model = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  const { node } = entry;
  const onContextMenu = (event: MouseEvent) => openMenu.atPointer(event, node.id, node.type === "folder" ? "folder" : "tab", 8);
  if (node.type === "folder") {
    return (
      <button
        type="button"
        className="rail-button rail-folder"
        title={node.title}
        aria-label={`${node.collapsed ? "Expand" : "Collapse"} folder ${node.title}`}
        onClick={() => model.operations.toggleTabFolder(node.id)}
        onContextMenu={onContextMenu}
        data-tab-node-id={node.id}
      >
        <span className="rail-folder-mark" aria-hidden>
          {node.title.slice(0, 1).toUpperCase() || "·"}
        </span>
      </button>
    );
  }
  const tab = model.tabs.find((candidate) => candidate.id === node.id);
  if (!tab) return null;
  const name = tabDisplayName(tab.id, tab, model.tabNames);
  const active = model.activeTabId === tab.id;
  return (
    <button
      type="button"
      className={active ? "rail-button selected" : "rail-button"}
      title={name}
      aria-label={name}
      aria-current={active ? "page" : undefined}
      data-tab-id={tab.id}
      onClick={() => void model.operations.selectTab(tab.id)}
      onContextMenu={onContextMenu}
    >
      <TabFavicon tab={tab} />
    </button>
  );
}

/** The collapsed sidebar's column of buttons. */
export function SidebarRail() {
  const model = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  const { rows } = tabListRows({
    tree: model.tabTree,
    pinnedTabs: model.pinnedTabs,
    split: model.split,
    draggedId: null,
    focusedRow: "",
    activeTabId: model.activeTabId,
  });
  const pinned = model.pinnedTabs.flatMap((id) => model.tabs.filter((tab) => tab.id === id));
  return (
    <nav className="sidebar-rail" aria-label="Tabs">
      <button type="button" className="rail-button" aria-label="New tab" title={`New tab (${modifierName}+T)`} onClick={() => void model.operations.createTab(false)}>
        <Plus size={16} aria-hidden />
      </button>
      {pinned.length > 0 ? (
        <div className="rail-group" role="group" aria-label="Pinned tabs">
          {pinned.map((tab) => (
            <PinnedTabButton
              key={tab.id}
              id={`rail-pin:${tab.id}`}
              tabId={tab.id}
              title={tabDisplayName(tab.id, tab, model.tabNames)}
              selected={model.activeTabId === tab.id}
              compact
              onClick={() => void model.operations.selectTab(tab.id)}
              onContextMenu={(event) => openMenu.atPointer(event, tab.id, "tab", 8)}
            >
              <TabFavicon tab={tab} />
            </PinnedTabButton>
          ))}
        </div>
      ) : null}
      <div className="rail-entries">
        {rows.map((row) =>
          row.type === "split" ? (
            <div key={`split:${row.first.node.id}`} className="rail-group rail-split" role="group" aria-label="Split view">
              <RailEntry entry={row.first} />
              <RailEntry entry={row.second} />
            </div>
          ) : (
            <RailEntry key={row.row.node.id} entry={row.row} />
          ),
        )}
      </div>
      <button
        type="button"
        className="rail-button rail-devtools"
        aria-label="Toggle developer console"
        title="Toggle developer console"
        onClick={() => void invokeCommand("toggle_devtools").catch(model.fail)}
      >
        <Terminal size={16} aria-hidden />
      </button>
    </nav>
  );
}
