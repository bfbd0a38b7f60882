import { useLayoutEffect, useRef } from "react";
import type { StripOrientation } from "../tabs/tabTree";

/**
 * Keeps the active tab's row inside the visible part of a horizontal tab strip: whenever the
 * active tab or the strip's rows change, the strip scrolls just far enough to show the whole
 * row. Answers the ref for the strip's scrolling list.
 */
export function useActiveTabInView(activeTabId: string | null, orientation: StripOrientation, rowsKey: string) {
  const list = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    const strip = list.current;
    if (orientation !== "horizontal" || !strip || !activeTabId) return;
    const row = strip.querySelector<HTMLElement>(`[data-tab-id="${CSS.escape(activeTabId)}"]`);
    if (!row) return;
    const shown = strip.getBoundingClientRect();
    const box = row.getBoundingClientRect();
    if (box.left < shown.left) strip.scrollLeft -= shown.left - box.left;
    else if (box.right > shown.right) strip.scrollLeft += Math.min(box.right - shown.right, box.left - shown.left);
  }, [activeTabId, orientation, rowsKey]);
  return list;
}
