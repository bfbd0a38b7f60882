import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { uninstallRecordingShell } from "../testing/recordingShell";
import { message, settle, startWindow, storedJson } from "../testing/windowTest";
import { cycleOrder } from "./useTabOperations";
import type { TabTreeNode } from "./tabTree";

vi.mock("../toolbar/Toolbar", async () => ({ Toolbar: (await import("../testing/regionProbes")).ProbeToolbar }));
vi.mock("../pageArea/PageArea", async () => ({ PageArea: (await import("../testing/regionProbes")).ProbePageArea }));

afterEach(uninstallRecordingShell);

const folder = (id: string, title: string, children: TabTreeNode[], collapsed = false): TabTreeNode => ({ id, type: "folder", title, collapsed, children });
const leaf = (id: string): TabTreeNode => ({ id, type: "tab" });
const treeStorage = (tree: TabTreeNode[], extra: Record<string, string> = {}) => ({ "browser.tabTree": JSON.stringify(tree), ...extra });

const row = (name: string) => screen.getByRole("treeitem", { name });
const treeLabels = () => screen.queryAllByRole("treeitem").map((item) => item.getAttribute("aria-label"));

/** Opens the row's context menu and chooses an entry (its effect runs in a later task). */
async function chooseFromMenu(rowName: string, ...entries: string[]) {
  fireEvent.contextMenu(row(rowName), { clientX: 50, clientY: 80 });
  for (const entry of entries) {
    fireEvent.click(await screen.findByRole("menuitem", { name: entry }));
  }
  await settle();
}

describe("cycling order", () => {
  it.each([
    ["pinned tabs first, then the tree, open tabs only", ["tab-3", "tab-9"], [folder("f", "F", [leaf("tab-1")], true), leaf("tab-2"), leaf("tab-3")], ["tab-3", "tab-1", "tab-2", "tab-3"]],
    ["nothing open", [], [], null],
  ])("%s", (_case, pinned, tree, expected) => {
    expect(cycleOrder(pinned, tree, new Set(["tab-1", "tab-2", "tab-3"]))).toEqual(expected);
  });

  it("from the last pinned tab goes to the first unpinned tab of the tree", async () => {
    const { shell } = await startWindow({ storage: { "browser.pinnedTabs": '["tab-2"]' }, activeTabId: "tab-2" });
    fireEvent.keyDown(window, { key: "Tab", ctrlKey: true });
    await settle();
    expect(shell.argsOf("cycle_tab")).toEqual([{ backwards: false, orderedTabIds: ["tab-2", "tab-1", "tab-2", "tab-3"] }]);
    expect(shell.tabModel?.state.activeTabId).toBe("tab-1");
  });
});

describe("renaming", () => {
  it("stores a trimmed name, and a blank one brings the page title back", async () => {
    await startWindow();
    await chooseFromMenu("One", "Rename");
    const field = screen.getByRole("textbox", { name: "Tab name" });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "  Daily  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(storedJson("browser.tabNames")).toEqual({ "tab-1": "Daily" });
    expect(treeLabels()[0]).toBe("Daily");

    fireEvent.doubleClick(within(row("Daily")).getByText("Daily"));
    fireEvent.change(screen.getByRole("textbox", { name: "Tab name" }), { target: { value: "   " } });
    fireEvent.blur(screen.getByRole("textbox", { name: "Tab name" }));
    expect(storedJson("browser.tabNames")).toEqual({});
    expect(treeLabels()[0]).toBe("One");
  });

  it("ends with Escape without saving, and its keys never reach the window's shortcuts", async () => {
    const { shell } = await startWindow();
    fireEvent.doubleClick(within(row("Two")).getByText("Two"));
    const field = screen.getByRole("textbox", { name: "Tab name" });
    fireEvent.change(field, { target: { value: "Changed" } });
    fireEvent.keyDown(field, { key: "w", ctrlKey: true });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: "Tab name" })).toBeNull();
    expect(treeLabels()[1]).toBe("Two");
    expect(shell.commands()).not.toContain("close_tab");
  });

  it("expands a collapsed sidebar to rename from the rail", async () => {
    await startWindow({ storage: { "browser.sidebarCollapsed": "true" } });
    fireEvent.contextMenu(screen.getByRole("button", { name: "Two" }), { clientX: 10, clientY: 80 });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Rename" }));
    await settle();
    expect(window.localStorage.getItem("browser.sidebarCollapsed")).toBe("false");
    expect(screen.getByRole("textbox", { name: "Tab name" })).toBeTruthy();
  });

  it("leaves an expanded sidebar on the view it shows", async () => {
    const { shell } = await startWindow();
    fireEvent.click(screen.getByRole("radio", { name: "Bookmarks" }));
    act(() => shell.emit("browser://tab-position-menu", { windowLabel: "main", position: "top" }));
    await chooseFromMenu("Two", "Rename");
    expect(screen.getByRole("textbox", { name: "Tab name" })).toBeTruthy();
    act(() => shell.emit("browser://tab-position-menu", { windowLabel: "main", position: "left" }));
    expect(screen.getByRole("radio", { name: "Bookmarks" }).getAttribute("aria-checked")).toBe("true");
  });
});

describe("folders", () => {
  it("creates a folder at the top and edits its name; a blank name keeps New Folder", async () => {
    const { shell } = await startWindow();
    fireEvent.click(screen.getByRole("button", { name: "Create tab folder" }));
    const field = screen.getByRole("textbox", { name: "Tab folder name" });
    expect(field).toHaveProperty("value", "New Folder");
    fireEvent.change(field, { target: { value: "  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(treeLabels()[0]).toBe("Folder New Folder");
    expect(shell.commands()).not.toContain("reorder_tabs");
  });

  it("deleting a folder keeps its tabs in its place and sends the new order", async () => {
    const { shell } = await startWindow({ storage: treeStorage([leaf("tab-3"), folder("f", "Work", [leaf("tab-2"), leaf("tab-1")])]) });
    await chooseFromMenu("Folder Work", "Delete folder");
    expect(storedJson("browser.tabTree")).toEqual([leaf("tab-3"), leaf("tab-2"), leaf("tab-1")]);
    expect(shell.argsOf("reorder_tabs")).toEqual([{ tabIds: ["tab-3", "tab-2", "tab-1"] }]);
    expect(shell.commands()).not.toContain("close_tab");
  });

  it("moves a tab to the end of a folder, opens it and sends the order", async () => {
    const { shell } = await startWindow({ storage: treeStorage([folder("f", "Work", [leaf("tab-2")], true), leaf("tab-1"), leaf("tab-3")]) });
    await chooseFromMenu("One", "Move to group", "Work");
    expect(storedJson("browser.tabTree")).toEqual([folder("f", "Work", [leaf("tab-2"), leaf("tab-1")], false), leaf("tab-3")]);
    expect(shell.argsOf("reorder_tabs")).toEqual([{ tabIds: ["tab-2", "tab-1", "tab-3"] }]);
  });

  it("keeps the new arrangement and shows the refusal when the back end rejects the order", async () => {
    await startWindow({
      storage: treeStorage([folder("f", "Work", [leaf("tab-2")]), leaf("tab-1"), leaf("tab-3")]),
      answers: { reorder_tabs: { error: "The new tab order does not match the open tabs" } },
    });
    await chooseFromMenu("Folder Work", "Delete folder");
    expect(message()).toBe("The new tab order does not match the open tabs");
    expect(storedJson("browser.tabTree")).toEqual([leaf("tab-2"), leaf("tab-1"), leaf("tab-3")]);
  });

  it("toggles a folder with its row and with the arrow keys", async () => {
    await startWindow({ storage: treeStorage([folder("f", "Work", [leaf("tab-2")]), leaf("tab-1"), leaf("tab-3")]) });
    fireEvent.click(screen.getByRole("button", { name: "Collapse Work" }));
    expect(treeLabels()).toEqual(["Folder Work", "One", "New Tab"]);
    row("Folder Work").focus();
    fireEvent.keyDown(row("Folder Work"), { key: "ArrowRight" });
    expect(treeLabels()).toEqual(["Folder Work", "Two", "One", "New Tab"]);
  });
});

describe("the tab menu", () => {
  it.each([
    ["a website", "One", false, false],
    ["an empty tab", "New Tab", true, false],
  ])("on %s: Reload and Split disabled %s, Move to group disabled without folders", async (_case, name, disabled) => {
    await startWindow();
    fireEvent.contextMenu(row(name), { clientX: 50, clientY: 80 });
    const item = async (label: string) => (await screen.findByRole("menuitem", { name: label })).getAttribute("aria-disabled") === "true";
    expect(await item("Reload")).toBe(disabled);
    expect(await item("Split")).toBe(disabled);
    expect(await item("Move to group")).toBe(true);
  });

  it("pins and unpins; a pinned tab leaves the tree for the pinned row", async () => {
    await startWindow();
    await chooseFromMenu("Two", "Pin");
    expect(storedJson("browser.pinnedTabs")).toEqual(["tab-2"]);
    expect(treeLabels()).toEqual(["One", "New Tab"]);
    const pinned = screen.getByRole("button", { name: "Pinned tab: Two" });
    fireEvent.contextMenu(pinned, { clientX: 30, clientY: 40 });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Unpin" }));
    await settle();
    expect(storedJson("browser.pinnedTabs")).toEqual([]);
    expect(treeLabels()).toEqual(["One", "Two", "New Tab"]);
  });

  it("puts a new tab right after a tab inside a folder and sends the order", async () => {
    const { shell } = await startWindow({ storage: treeStorage([folder("f", "Work", [leaf("tab-1"), leaf("tab-2")]), leaf("tab-3")]) });
    await chooseFromMenu("One", "New tab below");
    expect(storedJson("browser.tabTree")).toEqual([folder("f", "Work", [leaf("tab-1"), leaf("tab-101"), leaf("tab-2")]), leaf("tab-3")]);
    expect(shell.argsOf("reorder_tabs")).toEqual([{ tabIds: ["tab-1", "tab-101", "tab-2", "tab-3"] }]);
  });

  it.each([
    ["a private tab", { id: "tab-1", url: "https://secret.example/", title: "Secret", private: true }, { private: true }, [{ tabId: "tab-101", url: "https://secret.example/" }]],
    ["an empty tab", { id: "tab-1", url: "", title: "" }, { private: false }, []],
  ])("duplicates %s", async (_case, tab, created, navigations) => {
    const { shell } = await startWindow({ tabs: [tab] });
    await chooseFromMenu(tab.title || "New Tab", "Duplicate");
    expect(shell.argsOf("create_tab")).toEqual([created]);
    expect(shell.argsOf("navigate")).toEqual(navigations);
  });

  it.each([
    ["a tab beside the active one", "Two", "Left", [], [{ tabId: "tab-2", targetTabId: "tab-1", side: "left" }], ""],
    ["the active tab, with a new tab", "One", "Down", [{}], [{ tabId: "tab-1", targetTabId: "tab-101", side: "bottom" }], ""],
    ["a refused split", "Two", "Up", [], [{ tabId: "tab-2", targetTabId: "tab-1", side: "top" }], "Split view needs two different tabs"],
  ])("Split of %s", async (_case, rowName, side, creates, splits, failure) => {
    const { shell } = await startWindow({ answers: failure ? { split_tab: { error: failure } } : {} });
    await chooseFromMenu(rowName, "Split", side);
    expect(shell.argsOf("create_tab")).toEqual(creates);
    expect(shell.argsOf("split_tab")).toEqual(splits);
    expect(screen.queryAllByRole("group", { name: "Split view" })).toHaveLength(failure ? 0 : 1);
    if (failure) expect(message()).toBe(failure);
  });

  it("offers Unsplit only for a tab in the split, and it ends the split", async () => {
    const { shell } = await startWindow({ answers: { get_split_tabs: { value: { firstTabId: "tab-1", secondTabId: "tab-2", orientation: "horizontal", firstPanePercent: 50 } } } });
    fireEvent.contextMenu(row("New Tab"), { clientX: 50, clientY: 80 });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Split" }));
    expect(screen.queryByRole("menuitem", { name: "Unsplit from other tab" })).toBeNull();
    fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
    await settle();
    await chooseFromMenu("Two", "Split", "Unsplit from other tab");
    expect(shell.argsOf("clear_tab_split")).toEqual([{}]);
    expect(screen.queryByRole("group", { name: "Split view" })).toBeNull();
  });

  it("reloads a tab and shows a failure; the rest keeps working", async () => {
    const { shell } = await startWindow({ answers: { reload: { error: "Tab page-tab-2 is unavailable" } } });
    await chooseFromMenu("Two", "Reload");
    expect(shell.argsOf("reload")).toEqual([{ tabId: "tab-2" }]);
    expect(message()).toBe("Tab page-tab-2 is unavailable");
    await chooseFromMenu("Two", "Close tab");
    expect(treeLabels()).toEqual(["One", "New Tab"]);
  });

  it("opens for the focused row with the menu key, under the row", async () => {
    await startWindow();
    row("Two").focus();
    fireEvent.keyDown(row("Two"), { key: "F10", shiftKey: true });
    expect(await screen.findByRole("menu", { name: "Tab actions" })).toBeTruthy();
  });
});

describe("a tab a page opened in a folder", () => {
  it.each([
    ["an existing folder takes it, once, and opens", "f", [folder("f", "Work", [leaf("tab-1"), leaf("tab-101")], false), leaf("tab-2"), leaf("tab-3")], ["tab-1", "tab-101", "tab-2", "tab-3"]],
    ["a folder that is gone leaves it at the end of the root", "gone", [folder("f", "Work", [leaf("tab-1")], true), leaf("tab-2"), leaf("tab-3"), leaf("tab-101")], null],
  ])("%s", async (_case, folderId, tree, order) => {
    const { shell } = await startWindow({ storage: treeStorage([folder("f", "Work", [leaf("tab-1")], true), leaf("tab-2"), leaf("tab-3")]) });
    // The new tab is already in the window's list when the event arrives.
    act(() => void shell.tabModel?.run("create_tab", {}));
    act(() => shell.emit("browser://open-tab-in-folder", ["tab-101", folderId]));
    await waitFor(() => expect(shell.commands()).toContain("get_browser_state"));
    await settle();
    expect(storedJson("browser.tabTree")).toEqual(tree);
    expect(shell.argsOf("reorder_tabs")).toEqual(order ? [{ tabIds: order }] : []);
  });

  it("ignores a payload that is not a tab and a folder", async () => {
    const { shell } = await startWindow();
    const tabCalls = () => shell.commands().filter((name) => name === "get_browser_state" || name === "reorder_tabs");
    const before = tabCalls();
    act(() => shell.emit("browser://open-tab-in-folder", { tab: "tab-1" }));
    await settle();
    expect(tabCalls()).toEqual(before);
  });
});
