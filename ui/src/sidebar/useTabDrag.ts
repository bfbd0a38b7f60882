// Dragging tabs and tab folders in the tab manager: reordering and nesting in the tree, pinning
// and unpinning on the pinned row, the back end's drag state, and the page area's feedback.

import {
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type Active,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
  type Over,
} from "@dnd-kit/core";
import { sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import { useEffect, useRef, useState } from "react";
import { invokeCommand } from "../bridge/backend";
import type { TabDragData } from "../tabs/collision";
import {
  dropZoneAt,
  findTreeEntry,
  isFolderNode,
  movePinnedTab,
  pageDropFeedback,
  pinnedTabsEnd,
  type DropZone,
  type StripOrientation,
} from "../tabs/tabTree";
import type { BrowserWindowModel } from "../window/windowModel";

export const folderOpenDelayMs = 600;

export interface TabDrag {
  id: string;
  depth: number;
  type: "tab" | "folder";
  container: "tabs" | "pinned";
  grabX: number;
  grabY: number;
  width: number;
  height: number;
}

export interface DropTarget {
  container: "tabs" | "pinned";
  overId: string | null;
  zone: DropZone;
}

export type PageFeedback = "split" | "invalid" | null;

interface Point {
  x: number;
  y: number;
}

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

function dragData(item: Active | Over | null): Partial<TabDragData> {
  return (item?.data.current ?? {}) as Partial<TabDragData>;
}

function nodeIdOf(item: Active | Over): string {
  return dragData(item).nodeId ?? String(item.id);
}

/** The client position where the drag started; none for a keyboard drag. */
function startPoint(event: Event | null): Point | null {
  if (event && "clientX" in event && typeof (event as PointerEvent).clientX === "number") {
    const pointer = event as PointerEvent;
    return { x: pointer.clientX, y: pointer.clientY };
  }
  if (event && "touches" in event) {
    const touch = (event as TouchEvent).touches[0];
    if (touch) return { x: touch.clientX, y: touch.clientY };
  }
  return null;
}

function pointerOf(event: { activatorEvent: Event | null; delta: Point }): Point | null {
  const start = startPoint(event.activatorEvent);
  return start ? { x: start.x + event.delta.x, y: start.y + event.delta.y } : null;
}

/** Whether the pointer lies over the page area, edges included. */
function overPageArea(pointer: Point | null): boolean {
  const slot = document.querySelector(".webview-slot");
  if (!pointer || !slot) return false;
  const rect = slot.getBoundingClientRect();
  return pointer.x >= rect.left && pointer.x <= rect.right && pointer.y >= rect.top && pointer.y <= rect.bottom;
}

/** Whether a height in the vertical list lies on the "Drop tabs here" hint of an open empty folder. */
function onFolderHint(folderId: string, y: number): boolean {
  const hint = document.querySelector(`[data-tab-node-id="${CSS.escape(folderId)}"] .tab-folder-hint`);
  if (!hint) return false;
  const rect = hint.getBoundingClientRect();
  return y >= rect.top && y <= rect.bottom;
}

/**
 * "after" on the pinned row: over its end, without a position, or at or past the middle of the
 * hovered button. The row lays its buttons out side by side in every tab position, so the middle
 * is taken along x, the axis along which the nearest button is chosen too.
 */
export function pinnedDropAfter(overRowEnd: boolean, pointer: Point | null, rect: Rect | null): boolean {
  if (overRowEnd || !pointer || !rect) return true;
  return pointer.x >= rect.left + rect.width / 2;
}

function sameTarget(a: DropTarget | null, b: DropTarget | null): boolean {
  return a === b || (a !== null && b !== null && a.container === b.container && a.overId === b.overId && a.zone === b.zone);
}

// The sensors' options live as long as the module: new options would make new sensors, and with
// them a new drag context that renders every row of the list again.
const pointerOptions = { activationConstraint: { distance: 5 } };
const keyboardOptions = {
  coordinateGetter: sortableKeyboardCoordinates,
  keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space"] },
};

export function useTabDrag(model: BrowserWindowModel, orientation: StripOrientation) {
  const [tabDrag, setTabDrag] = useState<TabDrag | null>(null);
  const [dropTarget, setDropTarget] = useState<DropTarget | null>(null);
  const [pageFeedback, setPageFeedback] = useState<PageFeedback>(null);
  // Read by handlers within one drag, between renders.
  const drag = useRef<TabDrag | null>(null);
  const target = useRef<DropTarget | null>(null);
  const folderTimer = useRef<{ folderId: string; timer: ReturnType<typeof setTimeout> } | null>(null);

  const sensors = useSensors(useSensor(PointerSensor, pointerOptions), useSensor(KeyboardSensor, keyboardOptions));

  const cancelFolderTimer = () => {
    if (folderTimer.current) clearTimeout(folderTimer.current.timer);
    folderTimer.current = null;
  };
  useEffect(() => cancelFolderTimer, []);

  const setTarget = (next: DropTarget | null) => {
    if (sameTarget(target.current, next)) return;
    target.current = next;
    setDropTarget(next);
  };

  /** The zone over a tree row, none off the tree, or an error text for a row that vanished. */
  const treeZone = (event: DragMoveEvent | DragEndEvent, pointer: Point | null): { zone: DropZone | null; overId?: string; error?: string } => {
    const { over, active } = event;
    if (!over || dragData(over).container !== "tabs" || over.id === active.id || overPageArea(pointer)) return { zone: null };
    const overId = nodeIdOf(over);
    const entry = findTreeEntry(model.current.tabTree, overId);
    if (!entry) return { zone: null, error: `Tab drop target ${overId} was not found` };
    const dragged = active.rect.current.translated ?? active.rect.current.initial;
    if (!dragged) return { zone: null };
    const horizontal = orientation === "horizontal";
    const centre = horizontal ? dragged.left + dragged.width / 2 : dragged.top + dragged.height / 2;
    // The hint under an open empty folder belongs to it: a drop there goes inside.
    if (!horizontal && onFolderHint(overId, pointer?.y ?? centre)) return { zone: "inside", overId };
    const zone = dropZoneAt(
      centre,
      horizontal ? over.rect.left : over.rect.top,
      horizontal ? over.rect.width : over.rect.height,
      isFolderNode(entry.node),
    );
    return { zone, overId };
  };

  const finish = (cancelled: boolean) => {
    const recorded = drag.current;
    if (recorded) {
      invokeCommand("set_tab_dragging", {
        dragging: false,
        tabId: null,
        targetTabId: null,
        cancelled: recorded.type === "folder" ? true : cancelled,
      }).catch(model.fail);
    }
    cancelFolderTimer();
    drag.current = null;
    target.current = null;
    setDropTarget(null);
    setPageFeedback(null);
    setTabDrag(null);
  };

  const onDragStart = (event: DragStartEvent) => {
    const { active, activatorEvent } = event;
    const nodeId = nodeIdOf(active);
    const container = dragData(active).container === "pinned" ? "pinned" : "tabs";
    const entry = findTreeEntry(model.current.tabTree, nodeId);
    if (!entry) {
      console.warn(`Dragged tab node ${nodeId} was not found`);
      return;
    }
    const source = activatorEvent?.target instanceof Element ? activatorEvent.target.closest(".tab-sortable-item, .pinned-tab-button") : null;
    const rect: Rect | null = source?.getBoundingClientRect() ?? active.rect.current.initial ?? null;
    const start = startPoint(activatorEvent);
    const type = isFolderNode(entry.node) ? "folder" : "tab";
    const recorded: TabDrag = {
      id: nodeId,
      depth: entry.depth,
      type,
      container,
      grabX: start && rect ? start.x - rect.left : 0,
      grabY: start && rect ? start.y - rect.top : 0,
      width: rect?.width ?? (container === "pinned" ? 36 : 220),
      height: rect?.height ?? 36,
    };
    drag.current = recorded;
    setTabDrag(recorded);
    setPageFeedback(null);
    invokeCommand("set_tab_dragging", {
      dragging: true,
      tabId: type === "tab" ? nodeId : null,
      targetTabId: model.current.activeTabId,
      dragType: type,
    }).catch(model.fail);
  };

  const onDragMove = (event: DragMoveEvent) => {
    const recorded = drag.current;
    if (!recorded) return;
    const pointer = pointerOf(event);
    const overPage = overPageArea(pointer);
    setPageFeedback(pageDropFeedback(recorded.type === "folder", overPage));
    if (overPage) {
      setTarget(null);
      cancelFolderTimer();
      return;
    }
    const { over } = event;
    if (over && dragData(over).container === "pinned") {
      cancelFolderTimer();
      if (recorded.type === "folder") return setTarget(null);
      const atEnd = over.id === pinnedTabsEnd;
      const overId = atEnd ? null : nodeIdOf(over);
      const after = pinnedDropAfter(atEnd, pointer, over.rect);
      return setTarget({ container: "pinned", overId, zone: after ? "after" : "before" });
    }
    const { zone, overId, error } = treeZone(event, pointer);
    if (error) {
      console.warn(error);
      return;
    }
    setTarget(zone && overId ? { container: "tabs", overId, zone } : null);
    const folder = zone === "inside" && overId ? findTreeEntry(model.current.tabTree, overId)?.node : undefined;
    if (folder?.type === "folder" && folder.collapsed) {
      if (folderTimer.current?.folderId === folder.id) return;
      cancelFolderTimer();
      const timer = setTimeout(() => {
        folderTimer.current = null;
        void model.actions.current.changeTabTree({ type: "folderExpanded", id: folder.id }, false);
      }, folderOpenDelayMs);
      folderTimer.current = { folderId: folder.id, timer };
    } else {
      cancelFolderTimer();
    }
  };

  const onDragEnd = (event: DragEndEvent) => {
    const recorded = drag.current;
    const pointer = pointerOf(event);
    const overPage = overPageArea(pointer);
    const { over } = event;
    if (recorded && over && !overPage) {
      if (dragData(over).container === "pinned") {
        if (recorded.type === "tab") {
          const atEnd = over.id === pinnedTabsEnd;
          const overId = atEnd ? null : nodeIdOf(over);
          const after = pinnedDropAfter(atEnd, pointer, over.rect);
          const pinned = model.current.pinnedTabs;
          const withTab = pinned.includes(recorded.id) ? pinned : [...pinned, recorded.id];
          const next = movePinnedTab(withTab, recorded.id, overId, after);
          if (JSON.stringify(next) !== JSON.stringify(pinned)) model.setPinnedTabs(next);
        }
      } else {
        const { zone, overId, error } = treeZone(event, pointer);
        if (error) console.warn(error);
        if (zone && overId) {
          const indentDelta = orientation === "horizontal" ? event.delta.y : event.delta.x;
          if (recorded.container === "pinned") model.setPinnedTabs((pinned) => pinned.filter((id) => id !== recorded.id));
          void model.actions.current.changeTabTree(
            { type: "dropped", activeId: recorded.id, overId, zone, originDepth: recorded.depth, indentDelta },
            true,
          );
        }
      }
    }
    finish(!(recorded?.type === "tab" && overPage));
  };

  return {
    sensors,
    tabDrag,
    dropTarget,
    pageFeedback,
    handlers: { onDragStart, onDragMove, onDragEnd, onDragCancel: () => finish(true) },
  };
}
