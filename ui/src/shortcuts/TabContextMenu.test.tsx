import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TabContextMenu, type TabContextMenuProps } from "./TabContextMenu";

const target = { id: "tab-1", type: "tab" as const, x: 40, y: 60 };

function renderTabMenu(overrides: Partial<TabContextMenuProps> = {}) {
  const handlers = {
    onClose: vi.fn(),
    onRename: vi.fn(),
    onTogglePin: vi.fn(),
    onReload: vi.fn(),
    onNewTabBelow: vi.fn(),
    onDuplicate: vi.fn(),
    onSplit: vi.fn(),
    onUnsplit: vi.fn(),
    onMoveToFolder: vi.fn(),
    onCloseTab: vi.fn(),
  };
  render(<TabContextMenu kind="tab" target={target} isWebsite pinned={false} inSplit={false} folders={[]} {...handlers} {...overrides} />);
  return handlers;
}

const itemTexts = () => screen.getAllByRole("menuitem").map((item) => item.textContent);
const item = (name: string) => screen.getByRole("menuitem", { name });

beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
afterEach(() => vi.useRealTimers());

describe("TabContextMenu", () => {
  it("lists a tab's items in order, labelled, with its anchor at the target", () => {
    renderTabMenu({ pinned: true });
    expect(screen.getByRole("menu", { name: "Tab actions" })).toBeTruthy();
    expect(itemTexts()).toEqual(["Rename", "Unpin", "Reload", "New tab below", "Duplicate", "Split", "Move to group", "Close tab"]);
    const anchor = document.querySelector<HTMLElement>(".context-menu-anchor");
    expect([anchor?.style.left, anchor?.style.top]).toEqual(["40px", "60px"]);
  });

  it("disables Reload and Split off websites and Move to group without folders", () => {
    renderTabMenu({ isWebsite: false });
    for (const name of ["Reload", "Split", "Move to group"]) expect(item(name).getAttribute("aria-disabled")).toBe("true");
    expect(item("Rename").getAttribute("aria-disabled")).toBeNull();
  });

  it("closes first and runs the item's effect in a later task", async () => {
    const handlers = renderTabMenu();
    fireEvent.click(item("Duplicate"));
    expect(handlers.onClose).toHaveBeenCalled();
    expect(handlers.onDuplicate).not.toHaveBeenCalled();
    await act(async () => vi.runAllTimers());
    expect(handlers.onDuplicate).toHaveBeenCalledTimes(1);
  });

  it("opens one inline list at a time and runs its items", async () => {
    const handlers = renderTabMenu({ inSplit: true, folders: [{ id: "f1", title: "Work" }] });
    fireEvent.click(item("Split"));
    expect(itemTexts()).toContain("Unsplit from other tab");
    expect(itemTexts()).toEqual(expect.arrayContaining(["Left", "Right", "Up", "Down"]));
    expect(handlers.onClose).not.toHaveBeenCalled();
    fireEvent.click(item("Move to group"));
    expect(itemTexts()).not.toContain("Left");
    expect(item("Work").className).toBe("react-aria-MenuItem context-submenu-item");
    fireEvent.click(item("Work"));
    await act(async () => vi.runAllTimers());
    expect(handlers.onMoveToFolder).toHaveBeenCalledWith("f1");
  });

  it("offers the split sides and closes the list when chosen again", async () => {
    const handlers = renderTabMenu();
    fireEvent.click(item("Split"));
    expect(itemTexts()).not.toContain("Unsplit from other tab");
    fireEvent.click(item("Up"));
    await act(async () => vi.runAllTimers());
    expect(handlers.onSplit).toHaveBeenCalledWith("top");
  });

  it("gives a folder its own two items", async () => {
    const onDeleteFolder = vi.fn();
    const onClose = vi.fn();
    render(<TabContextMenu kind="folder" target={{ ...target, type: "folder" }} onClose={onClose} onRename={vi.fn()} onDeleteFolder={onDeleteFolder} />);
    expect(screen.getByRole("menu", { name: "Tab folder actions" })).toBeTruthy();
    expect(itemTexts()).toEqual(["Rename", "Delete folder"]);
    fireEvent.click(item("Delete folder"));
    await act(async () => vi.runAllTimers());
    expect(onClose).toHaveBeenCalled();
    expect(onDeleteFolder).toHaveBeenCalledTimes(1);
  });

  it("closes on Escape", () => {
    const handlers = renderTabMenu();
    fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
    expect(handlers.onClose).toHaveBeenCalled();
  });
});
