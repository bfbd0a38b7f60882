import { useLayoutEffect, useRef } from "react";
import type { StripOrientation } from "../tabs/tabTree";

/**
 * Keeps the active tab's row inside the visible part of the tab list, a horizontal strip or the
 * sidebar's column: whenever the active tab or the list's rows change, the list scrolls just far
 * enough to show the whole row. Answers the ref for the scrolling list.
 */
export function useActiveTabInView(activeTabId: string | null, orientation: StripOrientation, rowsKey: string) {
  const list = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    const shownList = list.current;
    if (!shownList || !activeTabId) return;
    const row = shownList.querySelector<HTMLElement>(`[data-tab-id="${CSS.escape(activeTabId)}"]`);
    if (!row) return;
    const shown = shownList.getBoundingClientRect();
    const box = row.getBoundingClientRect();
    if (orientation === "horizontal") {
      if (box.left < shown.left) shownList.scrollLeft -= shown.left - box.left;
      else if (box.right > shown.right) shownList.scrollLeft += Math.min(box.right - shown.right, box.left - shown.left);
    } else if (box.top < shown.top) {
      shownList.scrollTop -= shown.top - box.top;
    } else if (box.bottom > shown.bottom) {
      shownList.scrollTop += Math.min(box.bottom - shown.bottom, box.top - shown.top);
    }
  }, [activeTabId, orientation, rowsKey]);
  return list;
}
