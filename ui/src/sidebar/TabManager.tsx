import { DndContext, DragOverlay } from "@dnd-kit/core";
import { SortableContext } from "@dnd-kit/sortable";
import { EyeOff, FolderPlus, Plus } from "lucide-react";
import { useRef, type CSSProperties } from "react";
import type { BrowserTab } from "../bridge/types";
import { QuietButton } from "../bridge/controls";
import { itemsStayInPlace } from "../tabs/itemsStayInPlace";
import { tabCollisionDetection } from "../tabs/collision";
import { PinnedTabsRow } from "../tabs/TabTreeRows";
import { TreeKeyboardScope } from "../tabs/TreeKeyboardScope";
import { stripOrientation, type StripOrientation } from "../tabs/tabTree";
import { useBrowserWindow } from "../window/windowModel";
import { TabDragCard } from "./TabDragCard";
import { FolderRow, PinnedTab, TabRow, type TabLook } from "./TabRows";
import { useTabRowActions } from "./tabRowActions";
import { tabDisplayName, tabListRows } from "./tabRows";
import { useActiveTabInView } from "./useActiveTabInView";
import { useTabDrag, type DropTarget } from "./useTabDrag";

/** The modifier key named in tooltips. */
export const modifierName = "Ctrl";

function zoneFor(target: DropTarget | null, container: DropTarget["container"], id: string) {
  return target && target.container === container && target.overId === id ? target.zone : null;
}

/** The list it was given, or the one of the previous render when that holds the same ids. */
function useSameIds(ids: string[]): string[] {
  const previous = useRef(ids);
  const same = previous.current.length === ids.length && previous.current.every((id, index) => id === ids[index]);
  if (!same) previous.current = ids;
  return previous.current;
}

/** The window's tabs as a tree with folders, the pinned row, and the buttons that open tabs. */
export function TabManager() {
  const model = useBrowserWindow();
  const { operations, sidebar } = model;
  const orientation: StripOrientation = stripOrientation(model.settings.tabPosition);
  const drag = useTabDrag(model, orientation);
  const actions = useTabRowActions(model);
  const dragging = drag.tabDrag !== null;
  const tabsById = new Map(model.tabs.map((tab) => [tab.id, tab]));
  const { rows, itemIds, tabStop } = tabListRows({
    tree: model.tabTree,
    pinnedTabs: model.pinnedTabs,
    split: model.split,
    draggedId: drag.tabDrag?.id ?? null,
    focusedRow: sidebar.focusedRow,
    activeTabId: model.activeTabId,
  });
  const sortableIds = useSameIds(itemIds);
  const stripList = useActiveTabInView(model.activeTabId, orientation, itemIds.join(" "));
  const pinnedOpen = model.pinnedTabs.flatMap((id) => {
    const tab = tabsById.get(id);
    return tab ? [tab] : [];
  });
  const pinnedIds = useSameIds(pinnedOpen.map((tab) => `pinned:${tab.id}`));
  const look = (tab: BrowserTab): TabLook => ({
    tab,
    name: tabDisplayName(tab.id, tab, model.tabNames),
    active: model.activeTabId === tab.id,
    edit: sidebar.editing.tab?.id === tab.id ? sidebar.editing.tab : null,
    favicon: model.tabFavicons[tab.id],
    actions,
  });
  const placement = (id: string, depth: number, inSplit = false) => ({
    depth,
    orientation,
    dropZone: zoneFor(drag.dropTarget, "tabs", id),
    tabbable: tabStop === id,
    inSplit,
  });

  const renderNode = (id: string, depth: number, inSplit = false) => {
    const tab = tabsById.get(id);
    return tab ? <TabRow key={id} {...look(tab)} placement={placement(id, depth, inSplit)} /> : null;
  };

  return (
    <DndContext sensors={drag.sensors} collisionDetection={tabCollisionDetection} {...drag.handlers}>
      <div className={`tab-manager ${orientation}`}>
        <div className="tab-manager-toolbar">
          <QuietButton className="new-tab-button" title={`New tab (${modifierName}+T)`} onClick={() => void operations.createTab(false)}>
            <Plus size={15} aria-hidden /> Tab
          </QuietButton>
          <QuietButton aria-label="Create tab folder" title="Create tab folder" onClick={operations.createTabFolder}>
            <FolderPlus size={15} aria-hidden /> Folder
          </QuietButton>
        </div>
        <PinnedTabsRow active={drag.dropTarget?.container === "pinned"} empty={pinnedOpen.length === 0}>
          <SortableContext items={pinnedIds} strategy={itemsStayInPlace}>
            {pinnedOpen.map((tab) => (
              <PinnedTab key={tab.id} {...look(tab)} dropZone={zoneFor(drag.dropTarget, "pinned", tab.id)} />
            ))}
          </SortableContext>
        </PinnedTabsRow>
        <TreeKeyboardScope
          className="tab-list-scope"
          orientation={orientation}
          disabled={dragging}
          onToggle={(item) => {
            const id = item.dataset.tabNodeId;
            if (id) operations.toggleTabFolder(id);
          }}
          onFocusItem={(item) => sidebar.setFocusedRow(item.dataset.tabNodeId ?? "")}
        >
          <div ref={stripList} role="tree" aria-label="Open tabs" aria-orientation={orientation} className={`tab-list tab-tree ${orientation}${dragging ? " is-dragging" : ""}`}>
            <SortableContext items={sortableIds} strategy={itemsStayInPlace}>
              {rows.map((row) => {
                if (row.type === "split") {
                  const { first, second, depth } = row;
                  const active = model.activeTabId === first.node.id || model.activeTabId === second.node.id;
                  const indent: CSSProperties = orientation === "horizontal" ? { marginTop: depth * 10 } : { marginLeft: depth * 14 };
                  return (
                    <div
                      key={`split:${first.node.id}`}
                      role="group"
                      aria-label="Split view"
                      className={active ? "tab-split-row split-active" : "tab-split-row"}
                      data-split-first={first.node.id}
                      data-split-second={second.node.id}
                      style={indent}
                    >
                      {renderNode(first.node.id, first.depth, true)}
                      {renderNode(second.node.id, second.depth, true)}
                    </div>
                  );
                }
                const { node, depth } = row.row;
                if (node.type === "folder") {
                  const edit = sidebar.editing.folder?.id === node.id ? sidebar.editing.folder : null;
                  return <FolderRow key={node.id} folder={node} placement={placement(node.id, depth)} dragged={drag.tabDrag?.id === node.id} edit={edit} actions={actions} />;
                }
                return renderNode(node.id, depth);
              })}
            </SortableContext>
          </div>
        </TreeKeyboardScope>
        <QuietButton className="new-tab" title={`New private tab (${modifierName}+Shift+N)`} onClick={() => void operations.createTab(true)}>
          <EyeOff size={15} aria-hidden /> New private tab
        </QuietButton>
      </div>
      <DragOverlay dropAnimation={null}>
        {drag.tabDrag ? <TabDragCard drag={drag.tabDrag} dropTarget={drag.dropTarget} pageFeedback={drag.pageFeedback} orientation={orientation} /> : null}
      </DragOverlay>
    </DndContext>
  );
}
