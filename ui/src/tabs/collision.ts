import { closestCenter, type Collision, type CollisionDetection, type DroppableContainer } from "@dnd-kit/core";
import { pinnedTabsEnd } from "./tabTree";

/** What tree rows, pinned buttons and the pinned-tabs row carry as drag data. */
export interface TabDragData {
  container: "tabs" | "pinned";
  nodeId: string | null;
}

function containerOf(droppable: DroppableContainer): string | undefined {
  return (droppable.data.current as Partial<TabDragData> | undefined)?.container;
}

/** True when the window lays its tabs out in a horizontal strip (above or below the page). */
function horizontalStrip(): boolean {
  const position = document.querySelector(".browser-shell")?.getAttribute("data-tab-position");
  return position === "top" || position === "bottom";
}

/**
 * Chooses the drop target while a tab, folder or pinned tab is dragged: over the pinned-tabs row
 * the nearest pinned button (or the row's end), elsewhere the nearest tree row along the strip.
 */
export const tabCollisionDetection: CollisionDetection = (args) => {
  const { pointerCoordinates: pointer, droppableContainers, droppableRects } = args;
  if (!pointer) return closestCenter(args);

  const ranked = (containers: DroppableContainer[], distance: (rect: { left: number; top: number; width: number; height: number }) => number) =>
    containers
      .flatMap((droppable): Collision[] => {
        const rect = droppableRects.get(droppable.id);
        return rect ? [{ id: droppable.id, data: { droppableContainer: droppable, value: distance(rect) } }] : [];
      })
      .sort((a, b) => (a.data?.value as number) - (b.data?.value as number));

  const pinnedRow = droppableRects.get(pinnedTabsEnd);
  if (
    pinnedRow &&
    pointer.x >= pinnedRow.left &&
    pointer.x <= pinnedRow.left + pinnedRow.width &&
    pointer.y >= pinnedRow.top &&
    pointer.y <= pinnedRow.top + pinnedRow.height
  ) {
    const pinned = droppableContainers.filter((droppable) => containerOf(droppable) === "pinned");
    const buttons = pinned.filter((droppable) => droppable.id !== pinnedTabsEnd);
    if (buttons.length > 0) return ranked(buttons, (rect) => Math.abs(pointer.x - (rect.left + rect.width / 2)));
    return ranked(
      pinned.filter((droppable) => droppable.id === pinnedTabsEnd),
      () => 0,
    );
  }

  const rows = droppableContainers.filter((droppable) => containerOf(droppable) === "tabs");
  return horizontalStrip()
    ? ranked(rows, (rect) => Math.abs(pointer.x - (rect.left + rect.width / 2)))
    : ranked(rows, (rect) => Math.abs(pointer.y - (rect.top + rect.height / 2)));
};
