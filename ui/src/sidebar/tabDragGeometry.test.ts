import { describe, expect, it } from "vitest";
import { dragCardGeometry } from "./TabDragCard";
import { pinnedDropAfter, type DropTarget, type TabDrag } from "./useTabDrag";

const drag = (fields: Partial<TabDrag> = {}): TabDrag => ({
  id: "tab-1",
  depth: 0,
  type: "tab",
  container: "tabs",
  grabX: 30,
  grabY: 10,
  width: 220,
  height: 36,
  ...fields,
});
const target = (container: DropTarget["container"]): DropTarget => ({ container, overId: "tab-2", zone: "after" });

describe("the drag card", () => {
  it.each([
    ["a tree row over the tree keeps its size", drag(), target("tabs"), "vertical", { pinnedLook: false, width: 220, height: 36, shift: { x: 0, y: 0 } }],
    ["a tree row over the pinned row shrinks around the grab point", drag(), target("pinned"), "vertical", { pinnedLook: true, width: 36, height: 36, shift: { x: 12, y: -8 } }],
    ["a pinned tab without a target keeps the pinned look", drag({ container: "pinned", width: 32, height: 32, grabX: 16, grabY: 16 }), null, "vertical", { pinnedLook: true, width: 36, height: 36, shift: { x: -2, y: -2 } }],
    ["a row in a horizontal strip becomes 170 by 40", drag({ width: 190, height: 40, grabX: 95, grabY: 20 }), target("tabs"), "horizontal", { pinnedLook: false, width: 170, height: 40, shift: { x: 10, y: 0 } }],
  ] as const)("%s", (_case, dragged, dropTarget, orientation, expected) => {
    expect(dragCardGeometry(dragged, dropTarget, orientation)).toEqual(expected);
  });
});

describe("before or after on the pinned row", () => {
  const button = { left: 100, top: 10, width: 32, height: 32 };
  it.each([
    ["the row's empty end", true, { x: 101, y: 11 }, button, true],
    ["no pointer (keyboard)", false, null, button, true],
    ["the left half", false, { x: 110, y: 40 }, button, false],
    ["exactly the middle", false, { x: 116, y: 11 }, button, true],
    ["the right half", false, { x: 125, y: 11 }, button, true],
  ] as const)("%s", (_case, atEnd, pointer, rect, after) => {
    expect(pinnedDropAfter(atEnd, pointer, rect)).toBe(after);
  });
});
