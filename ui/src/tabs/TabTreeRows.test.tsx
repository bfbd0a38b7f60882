import { DndContext, type ClientRect, type DroppableContainer } from "@dnd-kit/core";
import { SortableContext } from "@dnd-kit/sortable";
import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tabCollisionDetection } from "./collision";
import { rovingTabStop } from "./rovingTabStop";
import { PinnedTabButton, PinnedTabsRow, TabTreeItem } from "./TabTreeRows";
import { pinnedTabsEnd } from "./tabTree";
import { TreeKeyboardScope } from "./TreeKeyboardScope";

describe("rovingTabStop", () => {
  it.each([
    [["a", "b", "c"], ["b", "c"], "b"],
    [["a", "b", "c"], [null, "gone", "c"], "c"],
    [["a", "b", "c"], [], "a"],
    [[], ["a"], undefined],
  ])("rows %j preferring %j stop at %s", (rows, preferred, expected) => {
    expect(rovingTabStop(rows, ...preferred)).toBe(expected);
  });
});

describe("TreeKeyboardScope", () => {
  // Projects (open) > Atlas (collapsed), Garden (open, level 2) > notes; Writing (collapsed)
  function Tree({ onToggle = vi.fn(), orientation }: { onToggle?: (item: HTMLElement) => void; orientation?: "horizontal" }) {
    const item = (id: string, level: number, expanded?: boolean) => (
      <div role="treeitem" tabIndex={-1} data-id={id} aria-level={level} aria-expanded={expanded}>
        {id}
      </div>
    );
    return (
      <TreeKeyboardScope onToggle={onToggle} orientation={orientation}>
        {item("projects", 1, true)}
        {item("atlas", 2, false)}
        {item("garden", 2, true)}
        {item("notes", 3)}
        {item("writing", 1, false)}
      </TreeKeyboardScope>
    );
  }
  const focused = () => (document.activeElement as HTMLElement | null)?.dataset.id;
  const press = (id: string, key: string, modifiers: object = {}) => {
    const element = screen.getByText(id);
    element.focus();
    return fireEvent.keyDown(element, { key, ...modifiers });
  };

  it.each([
    ["atlas", "ArrowDown", "garden"],
    ["atlas", "ArrowUp", "projects"],
    ["writing", "ArrowDown", "writing"],
    ["projects", "ArrowUp", "projects"],
    ["garden", "Home", "projects"],
    ["atlas", "End", "writing"],
    ["projects", "ArrowRight", "atlas"],
    ["notes", "ArrowLeft", "garden"],
    ["atlas", "ArrowLeft", "projects"],
  ])("%s with %s focuses %s", (start, key, expected) => {
    render(<Tree />);
    press(start, key);
    expect(focused()).toBe(expected);
  });

  it("toggles closed folders with ArrowRight and open ones with ArrowLeft", () => {
    const onToggle = vi.fn();
    render(<Tree onToggle={onToggle} />);
    press("atlas", "ArrowRight");
    press("garden", "ArrowLeft");
    expect(onToggle.mock.calls.map(([element]) => (element as HTMLElement).dataset.id)).toEqual(["atlas", "garden"]);
  });

  it("leaves keys it does not handle alone", () => {
    const onToggle = vi.fn();
    render(<Tree onToggle={onToggle} />);
    expect(press("writing", "ArrowLeft")).toBe(true);
    expect(press("notes", "ArrowRight")).toBe(true);
    expect(press("atlas", "ArrowDown", { shiftKey: true })).toBe(true);
    expect(focused()).toBe("atlas");
    expect(press("atlas", "ArrowDown")).toBe(false);
    expect(onToggle).not.toHaveBeenCalled();
  });

  it("turns the arrows for a horizontal strip", () => {
    render(<Tree orientation="horizontal" />);
    press("atlas", "ArrowRight");
    expect(focused()).toBe("garden");
    press("atlas", "ArrowUp");
    expect(focused()).toBe("projects");
  });
});

describe("tree rows", () => {
  const inDnd = (children: React.ReactNode, items: string[]) => (
    <DndContext>
      <SortableContext items={items}>{children}</SortableContext>
    </DndContext>
  );

  it("marks a tab row for assistive technology and activates it with Enter on the row", () => {
    const onActivate = vi.fn();
    render(
      inDnd(
        <TabTreeItem id="tab-1" depth={1} label="Mail" current tabbable dropZone="after" className="tab-row" onActivate={onActivate}>
          <button type="button">close</button>
        </TabTreeItem>,
        ["tab-1"],
      ),
    );
    const row = screen.getByRole("treeitem", { name: "Mail" });
    expect(row.getAttribute("aria-level")).toBe("2");
    expect(row.getAttribute("aria-current")).toBe("page");
    expect(row.getAttribute("aria-expanded")).toBeNull();
    expect(row.getAttribute("data-tab-node-id")).toBe("tab-1");
    expect(row.tabIndex).toBe(0);
    expect(row.className).toBe("tab-row drop-after");
    fireEvent.keyDown(screen.getByText("close"), { key: "Enter" });
    expect(onActivate).not.toHaveBeenCalled();
    fireEvent.keyDown(row, { key: "Enter" });
    expect(onActivate).toHaveBeenCalledTimes(1);
  });

  it("draws pinned buttons and the pinned row with their states", () => {
    render(
      inDnd(
        <PinnedTabsRow active empty={false}>
          <PinnedTabButton id="pinned:tab-2" tabId="tab-2" title="News" selected compact={false} dropZone="before" onClick={vi.fn()}>
            N
          </PinnedTabButton>
        </PinnedTabsRow>,
        ["pinned:tab-2"],
      ),
    );
    const button = screen.getByRole("button", { name: "Pinned tab: News" });
    expect(button.className).toBe("pinned-tab-button selected drop-before");
    expect(button.getAttribute("data-tab-id")).toBe("tab-2");
    expect(button.getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("group", { name: "Pinned tabs" }).className).toBe("pinned-tabs-row drop-active");
    expect(screen.queryByText("Drop tabs here to pin")).toBeNull();
  });

  it("shows the pinning hint in an empty row and the rail style when compact", () => {
    render(
      inDnd(
        <>
          <PinnedTabsRow active={false} empty />
          <PinnedTabButton id="rail:tab-3" tabId="tab-3" title="Docs" selected={false} compact onClick={vi.fn()}>
            D
          </PinnedTabButton>
        </>,
        ["rail:tab-3"],
      ),
    );
    expect(screen.getByText("Drop tabs here to pin")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Pinned tab: Docs" }).className).toBe("rail-button");
  });
});

describe("tabCollisionDetection", () => {
  afterEach(() => document.body.replaceChildren());

  const rect = (left: number, top: number, width: number, height: number): ClientRect => ({
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
  });
  const droppable = (id: string, container: string) => ({ id, data: { current: { container, nodeId: id } } }) as unknown as DroppableContainer;

  const containers = [
    droppable(pinnedTabsEnd, "pinned"),
    droppable("pin-a", "pinned"),
    droppable("pin-b", "pinned"),
    droppable("row-1", "tabs"),
    droppable("row-2", "tabs"),
  ];
  const rects = new Map([
    [pinnedTabsEnd, rect(0, 0, 200, 40)],
    ["pin-a", rect(4, 4, 32, 32)],
    ["pin-b", rect(40, 4, 32, 32)],
    ["row-1", rect(0, 50, 200, 34)],
    ["row-2", rect(0, 90, 200, 34)],
  ]);
  const detect = (pointer: { x: number; y: number } | null, list = containers) =>
    tabCollisionDetection({
      active: { id: "row-1", data: { current: undefined }, rect: { current: { initial: null, translated: null } } },
      collisionRect: rect(0, 50, 200, 34),
      droppableRects: rects,
      droppableContainers: list,
      pointerCoordinates: pointer,
    }).map((collision) => collision.id);

  it.each([
    [{ x: 60, y: 20 }, ["pin-b", "pin-a"]],
    [{ x: 200, y: 40 }, ["pin-b", "pin-a"]],
    [{ x: 150, y: 120 }, ["row-2", "row-1"]],
    [{ x: 150, y: 60 }, ["row-1", "row-2"]],
  ])("pointer %j ranks %j", (pointer, expected) => {
    expect(detect(pointer)).toEqual(expected);
  });

  it("offers the pinned row itself when nothing is pinned", () => {
    expect(detect({ x: 100, y: 20 }, containers.filter((c) => !String(c.id).startsWith("pin-")))).toEqual([pinnedTabsEnd]);
  });

  it("measures along the horizontal strip when tabs sit above the page", () => {
    const shell = document.createElement("div");
    shell.className = "browser-shell";
    shell.setAttribute("data-tab-position", "top");
    document.body.append(shell);
    const horizontal = new Map(rects);
    horizontal.set("row-1", rect(300, 50, 100, 40));
    horizontal.set("row-2", rect(0, 50, 100, 40));
    const ids = tabCollisionDetection({
      active: { id: "x", data: { current: undefined }, rect: { current: { initial: null, translated: null } } },
      collisionRect: rect(0, 0, 1, 1),
      droppableRects: horizontal,
      droppableContainers: containers,
      pointerCoordinates: { x: 60, y: 300 },
    }).map((collision) => collision.id);
    expect(ids).toEqual(["row-2", "row-1"]);
  });
});
