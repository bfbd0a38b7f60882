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
    const [start, end, scroll] = orientation === "horizontal" ? (["left", "right", "scrollLeft"] as const) : (["top", "bottom", "scrollTop"] as const);
    const shown = shownList.getBoundingClientRect();
    const box = row.getBoundingClientRect();
    if (box[start] < shown[start]) shownList[scroll] -= shown[start] - box[start];
    else if (box[end] > shown[end]) shownList[scroll] += Math.min(box[end] - shown[end], box[start] - shown[start]);
  }, [activeTabId, orientation, rowsKey]);
  return list;
}
