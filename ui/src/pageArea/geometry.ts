import type { CSSProperties } from "react";
import type { TabSplit } from "../bridge/types";

export interface ViewBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The widest the downloads popover gets, and its distance to the window's right edge. */
const popoverWidth = 360;
const popoverMargin = 20;

/**
 * The page area as the back end is told it: while the UI draws the downloads popover, the
 * website view stops short of it; the width never drops below 1.
 */
export function reportedViewBounds(slot: ViewBounds, windowWidth: number, downloadsPopoverOpen: boolean): ViewBounds {
  const reserve = downloadsPopoverOpen ? Math.min(popoverWidth, Math.max(0, windowWidth - 24)) + popoverMargin : 0;
  return { x: slot.x, y: slot.y, width: Math.max(1, slot.width - reserve), height: slot.height };
}

/** Any rectangle with its left, top, width and height (a DOMRect is one). */
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The page area left beside what the UI shows over it: for each overlay that reaches into the
 * area, the largest of the four parts left of, right of, above and below it. The website view
 * then covers none of them.
 */
export function roomBeside(area: ViewBounds, overlays: readonly Rect[]): ViewBounds {
  let room = area;
  for (const overlay of overlays) {
    const right = room.x + room.width;
    const bottom = room.y + room.height;
    const overlayRight = overlay.x + overlay.width;
    const overlayBottom = overlay.y + overlay.height;
    const reaches = overlay.width > 0 && overlay.height > 0 && overlay.x < right && overlayRight > room.x && overlay.y < bottom && overlayBottom > room.y;
    if (!reaches) continue;
    const parts: ViewBounds[] = [
      { ...room, width: overlay.x - room.x },
      { ...room, x: overlayRight, width: right - overlayRight },
      { ...room, height: overlay.y - room.y },
      { ...room, y: overlayBottom, height: bottom - overlayBottom },
    ];
    room = parts.reduce((best, part) => (part.width * part.height > best.width * best.height ? part : best));
  }
  return room;
}

/** The gap the back end leaves between the two panes of a split. */
const splitGap = 6;

/**
 * Where the start page of a split tab goes: over that tab's pane, as the back end lays the
 * panes out. Undefined when the tab is not one of the split's two.
 */
export function splitPaneStyle(split: TabSplit | null | undefined, tabId: string | undefined): CSSProperties | undefined {
  if (!split || !tabId || (tabId !== split.firstTabId && tabId !== split.secondTabId)) return undefined;
  const share = split.firstPanePercent / 100;
  const first = `calc((100% - ${splitGap}px) * ${share})`;
  const second = `calc((100% - ${splitGap}px) * ${(100 - split.firstPanePercent) / 100})`;
  const start = tabId === split.firstTabId ? "0px" : `calc((100% - ${splitGap}px) * ${share} + ${splitGap}px)`;
  const size = tabId === split.firstTabId ? first : second;
  return split.orientation === "horizontal"
    ? { position: "absolute", left: start, top: 0, width: size, height: "100%" }
    : { position: "absolute", left: 0, top: start, width: "100%", height: size };
}
