import { describe, expect, it } from "vitest";
import type { TabSplit } from "../bridge/types";
import { reportedViewBounds, splitPaneStyle } from "./geometry";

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
