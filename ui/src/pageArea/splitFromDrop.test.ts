import { describe, expect, it } from "vitest";
import { splitFromDrop } from "./usePageAreaOperations";

describe("splitFromDrop", () => {
  it.each([
    ["left", { firstTabId: "dropped", secondTabId: "other", orientation: "horizontal" }],
    ["top", { firstTabId: "dropped", secondTabId: "other", orientation: "vertical" }],
    // The dropped tab takes the right side, so the other (on a split of the active tab with
    // itself: the new tab, now active) comes first.
    ["right", { firstTabId: "other", secondTabId: "dropped", orientation: "horizontal" }],
    ["bottom", { firstTabId: "other", secondTabId: "dropped", orientation: "vertical" }],
  ] as const)("the side %s", (side, expected) => {
    expect(splitFromDrop(side, "dropped", "other")).toEqual({ ...expected, firstPanePercent: 50 });
  });
});
