import type { KeyboardEvent, MouseEvent } from "react";
import { contextMenuAtPointer, contextMenuAtRow, isMenuKey } from "../shortcuts/shortcuts";
import { findTreeNode } from "../tabs/tabTree";
import { useBrowserWindow, type SidebarUiState } from "../window/windowModel";

/** Opens the tab or folder menu at the pointer of a right click; `offsetX` is 8 for pinned-tab and rail buttons. */
export function openContextMenuAtPointer(sidebar: SidebarUiState, event: MouseEvent, id: string, type: "tab" | "folder", offsetX = 0) {
  event.preventDefault();
  event.stopPropagation();
  const place = contextMenuAtPointer(event.clientX, event.clientY, window.innerWidth, window.innerHeight, offsetX);
  sidebar.setContextMenuTarget({ id, type, x: place.x, y: place.y });
}

/** Opens the tab or folder context menu at the pointer, or under the focused row for the menu key. */
export function useContextMenuOpener() {
  const { sidebar, current } = useBrowserWindow();
  return {
    /** A right click; `offsetX` is 8 for pinned-tab and rail buttons. */
    atPointer(event: MouseEvent, id: string, type: "tab" | "folder", offsetX = 0) {
      openContextMenuAtPointer(sidebar, event, id, type, offsetX);
    },
    /** The menu key pressed anywhere in the sidebar or tab strip. */
    fromKey(event: KeyboardEvent) {
      if (!isMenuKey(event)) return;
      const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      const element = focused?.closest<HTMLElement>("[data-tab-node-id]") ?? focused?.closest<HTMLElement>("[data-tab-id]");
      const id = element?.dataset.tabNodeId ?? element?.dataset.tabId;
      if (!element || !id) return;
      event.preventDefault();
      const place = contextMenuAtRow(element.getBoundingClientRect(), window.innerWidth);
      const type = findTreeNode(current.tabTree, id)?.type === "folder" ? "folder" : "tab";
      sidebar.setContextMenuTarget({ id, type, x: place.x, y: place.y });
    },
  };
}
