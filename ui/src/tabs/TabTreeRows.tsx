import { useDroppable } from "@dnd-kit/core";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import type { KeyboardEvent, MouseEvent, ReactNode } from "react";
import type { TabDragData } from "./collision";
import { pinnedTabsEnd, type DropZone } from "./tabTree";

export interface TabTreeItemProps {
  id: string;
  depth: number;
  /** Set for folders only: whether the folder is open. */
  expanded?: boolean;
  dropZone?: DropZone | null;
  disabled?: boolean;
  className?: string;
  label: string;
  /** The active tab's row. */
  current?: boolean;
  tabbable: boolean;
  onActivate: () => void;
  onContextMenu?: (event: MouseEvent<HTMLDivElement>) => void;
  children: ReactNode;
}

/** One row of the tab tree (a tab or a folder), sortable by drag and drop. */
export function TabTreeItem({
  id,
  depth,
  expanded,
  dropZone,
  disabled = false,
  className,
  label,
  current = false,
  tabbable,
  onActivate,
  onContextMenu,
  children,
}: TabTreeItemProps) {
  const data: TabDragData = { container: "tabs", nodeId: id };
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id, data, disabled });
  const classes = [className, dropZone ? `drop-${dropZone}` : undefined].filter(Boolean).join(" ");

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    listeners?.onKeyDown?.(event);
    if (event.key === "Enter" && event.target === event.currentTarget) onActivate();
  };

  return (
    <div
      ref={setNodeRef}
      {...attributes}
      {...listeners}
      onKeyDown={onKeyDown}
      onContextMenu={onContextMenu}
      data-tab-node-id={id}
      role="treeitem"
      aria-label={label}
      aria-level={depth + 1}
      aria-expanded={expanded}
      aria-current={current ? "page" : undefined}
      aria-disabled={undefined}
      aria-roledescription={undefined}
      tabIndex={tabbable ? 0 : -1}
      className={classes || undefined}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.35 : undefined }}
    >
      {children}
    </div>
  );
}

export interface PinnedTabButtonProps {
  id: string;
  tabId: string;
  title: string;
  selected: boolean;
  /** In the collapsed sidebar's rail, where pinned tabs cannot be dragged. */
  compact: boolean;
  dropZone?: DropZone | null;
  onClick: () => void;
  onContextMenu?: (event: MouseEvent<HTMLButtonElement>) => void;
  children: ReactNode;
}

/** A pinned tab, shown as a small button in the pinned-tabs row or the collapsed rail. */
export function PinnedTabButton({ id, tabId, title, selected, compact, dropZone, onClick, onContextMenu, children }: PinnedTabButtonProps) {
  const data: TabDragData = { container: "pinned", nodeId: tabId };
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id, data, disabled: compact });
  const classes = [
    compact ? "rail-button" : "pinned-tab-button",
    selected ? "selected" : undefined,
    isDragging ? "dragging" : undefined,
    dropZone ? `drop-${dropZone}` : undefined,
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <button
      ref={setNodeRef}
      type="button"
      {...attributes}
      {...listeners}
      aria-roledescription={undefined}
      aria-disabled={undefined}
      className={classes}
      title={title}
      aria-label={`Pinned tab: ${title}`}
      aria-current={selected ? "page" : undefined}
      data-tab-id={tabId}
      onClick={onClick}
      onContextMenu={onContextMenu}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.4 : undefined }}
    >
      {children}
    </button>
  );
}

export interface PinnedTabsRowProps {
  /** A drag is over the row. */
  active: boolean;
  /** No tab is pinned. */
  empty: boolean;
  children?: ReactNode;
}

/** The row of pinned tabs; dropping a tab on it pins the tab. */
export function PinnedTabsRow({ active, empty, children }: PinnedTabsRowProps) {
  const data: TabDragData = { container: "pinned", nodeId: null };
  const { setNodeRef } = useDroppable({ id: pinnedTabsEnd, data });
  return (
    <div ref={setNodeRef} className={active ? "pinned-tabs-row drop-active" : "pinned-tabs-row"} role="group" aria-label="Pinned tabs">
      {children}
      {empty ? <span className="pinned-tabs-hint">Drop tabs here to pin</span> : null}
    </div>
  );
}
