import { describe, expect, it } from "vitest";
import type { TabSplit } from "../bridge/types";
import { reportedViewBounds, roomBeside, splitPaneStyle } from "./geometry";

describe("reportedViewBounds", () => {
  const slot = { x: 240, y: 64, width: 760, height: 636 };
  it.each([
    ["no popover", 1000, false, 760],
    ["popover on a 1000 px page: 360 + 20 reserved", 1000, true, 380],
    ["popover on a 300 px page: 276 + 20 reserved", 300, true, 464],
  ])("%s", (_case, windowWidth, open, width) => {
    expect(reportedViewBounds(slot, windowWidth, open)).toEqual({ x: 240, y: 64, width, height: 636 });
  });

  it("never reports a width below 1", () => {
    expect(reportedViewBounds({ ...slot, width: 100 }, 1000, true).width).toBe(1);
  });
});

describe("roomBeside", () => {
  const area = { x: 240, y: 64, width: 760, height: 636 };
  it.each([
    ["a menu from the left sidebar: the part right of it", [{ x: 120, y: 180, width: 150, height: 360 }], { ...area, x: 270, width: 730 }],
    ["a menu from a right sidebar: the part left of it", [{ x: 900, y: 180, width: 150, height: 360 }], { ...area, width: 660 }],
    ["a menu hanging from a top tab strip: the part below it", [{ x: 400, y: 40, width: 220, height: 60 }], { ...area, y: 100, height: 600 }],
    ["the toast at the lower right: the part above it", [{ x: 564, y: 644, width: 420, height: 40 }], { ...area, height: 580 }],
    ["something beside the area leaves it whole", [{ x: 10, y: 100, width: 200, height: 300 }], area],
    ["an empty rectangle leaves it whole", [{ x: 300, y: 100, width: 0, height: 0 }], area],
    ["a menu and the toast together", [{ x: 120, y: 180, width: 150, height: 360 }, { x: 564, y: 644, width: 420, height: 40 }], { x: 270, y: 64, width: 730, height: 580 }],
  ])("%s", (_case, overlays, expected) => {
    expect(roomBeside(area, overlays)).toEqual(expected);
  });
});

describe("splitPaneStyle", () => {
  const split: TabSplit = { firstTabId: "tab-1", secondTabId: "tab-2", orientation: "horizontal", firstPanePercent: 30 };
  it.each([
    ["the first pane of a horizontal split", split, "tab-1", { left: "0px", top: 0, width: "calc((100% - 6px) * 0.3)", height: "100%" }],
    ["the second pane starts after the first and the gap", split, "tab-2", { left: "calc((100% - 6px) * 0.3 + 6px)", top: 0, width: "calc((100% - 6px) * 0.7)", height: "100%" }],
    [
      "a vertical split runs along the height",
      { ...split, orientation: "vertical" as const, firstPanePercent: 50 },
      "tab-2",
      { left: 0, top: "calc((100% - 6px) * 0.5 + 6px)", width: "100%", height: "calc((100% - 6px) * 0.5)" },
    ],
  ])("%s", (_case, value, tabId, expected) => {
    expect(splitPaneStyle(value, tabId)).toEqual({ position: "absolute", ...expected });
  });

  it.each([
    ["a tab outside the split", split, "tab-3"],
    ["no split", null, "tab-1"],
    ["no active tab", split, undefined],
  ])("gives nothing for %s", (_case, value, tabId) => {
    expect(splitPaneStyle(value, tabId)).toBeUndefined();
  });
});
