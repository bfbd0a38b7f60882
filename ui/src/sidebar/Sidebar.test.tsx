import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TabSplit } from "../bridge/types";
import type { TabTreeNode } from "../tabs/tabTree";
import { uninstallRecordingShell } from "../testing/recordingShell";
import { message, nextFrame, settle, startWindow } from "../testing/windowTest";
import { tabListRows } from "./tabRows";

vi.mock("../toolbar/Toolbar", async () => ({ Toolbar: (await import("../testing/regionProbes")).ProbeToolbar }));
vi.mock("../pageArea/PageArea", async () => ({ PageArea: (await import("../testing/regionProbes")).ProbePageArea }));

afterEach(() => {
  uninstallRecordingShell();
  vi.useRealTimers();
});

const folder = (id: string, children: TabTreeNode[], collapsed = false): TabTreeNode => ({ id, type: "folder", title: id, collapsed, children });
const leaf = (id: string): TabTreeNode => ({ id, type: "tab" });
const split = (firstTabId: string, secondTabId: string): TabSplit => ({ firstTabId, secondTabId, orientation: "horizontal", firstPanePercent: 50 });

describe("rows of the tab list", () => {
  const describeRows = (tree: TabTreeNode[], pinnedTabs: string[], tabSplit: TabSplit | null) =>
    tabListRows({ tree, pinnedTabs, split: tabSplit, draggedId: null, focusedRow: "", activeTabId: null }).rows.map((row) =>
      row.type === "split" ? `split(${row.first.node.id},${row.second.node.id})@${row.depth}` : `${row.row.node.id}@${row.row.depth}`,
    );

  it.each([
    ["a pinned tab is left out, also inside a folder", [folder("f", [leaf("t1"), leaf("t2")]), leaf("t3")], ["t2", "t3"], null, ["f@0", "t1@1"]],
    ["a split with a pinned tab is no split row", [leaf("t1"), leaf("t2"), leaf("t3")], ["t1"], split("t1", "t2"), ["t2@0", "t3@0"]],
    ["a split across folders sits at the first visible tab", [folder("a", [leaf("t1")], true), folder("b", [leaf("t2")])], [], split("t1", "t2"), ["a@0", "b@0", "split(t1,t2)@1"]],
    ["a split inside two collapsed folders is not drawn", [folder("a", [leaf("t1")], true), folder("b", [leaf("t2")], true), leaf("t3")], [], split("t1", "t2"), ["a@0", "b@0", "t3@0"]],
  ])("%s", (_case, tree, pinned, tabSplit, expected) => {
    expect(describeRows(tree, pinned, tabSplit)).toEqual(expected);
  });

  it("draws a split row as a group holding both tabs, marked active", async () => {
    await startWindow({ answers: { get_split_tabs: { value: split("tab-1", "tab-3") } } });
    const group = screen.getByRole("group", { name: "Split view" });
    expect(group.className).toBe("tab-split-row split-active");
    expect([group.dataset.splitFirst, group.dataset.splitSecond]).toEqual(["tab-1", "tab-3"]);
    expect(within(group).getAllByRole("treeitem").map((item) => item.getAttribute("aria-label"))).toEqual(["One", "New Tab"]);
  });

  it.each([
    // position, [split group's margin, each split tab row's margins], [outer folder's padding, inner folder's padding]
    ["top", ["margin-top: 20px;", ["", ""]], [6, 6]],
    ["left", ["margin-left: 28px;", ["", ""]], [0, 14]],
  ])("indents a split row once and folder rows 14 px per level, tabs %s", async (position, [groupStyle, tabStyles], folderPadding) => {
    const tree = [folder("outer", [folder("inner", [leaf("tab-1"), leaf("tab-2")])]), leaf("tab-3")];
    await startWindow({
      storage: { "browser.tabPosition": position, "browser.tabTree": JSON.stringify(tree) },
      answers: { get_split_tabs: { value: split("tab-1", "tab-2") } },
    });
    const group = screen.getByRole("group", { name: "Split view" });
    expect(group.getAttribute("style")).toBe(groupStyle);
    expect([...group.querySelectorAll<HTMLElement>(".tab-row")].map((row) => row.getAttribute("style") ?? "")).toEqual(tabStyles);
    // A vertical list caps the indentation ("min(14px, …)"); the level's pixels come first.
    const padding = (row: HTMLElement) => Number(/^(?:min\()?(\d+)px/.exec(row.style.paddingLeft)?.[1]);
    expect([...document.querySelectorAll<HTMLElement>(".tab-folder-row")].map(padding)).toEqual(folderPadding);
  });

  it("keeps one row reachable with Tab: the active tab until another row had the focus", async () => {
    await startWindow({ activeTabId: "tab-2" });
    const tabbable = () => screen.getAllByRole("treeitem").filter((item) => item.tabIndex === 0).map((item) => item.getAttribute("aria-label"));
    expect(tabbable()).toEqual(["Two"]);
    act(() => screen.getByRole("treeitem", { name: "New Tab" }).focus());
    expect(tabbable()).toEqual(["New Tab"]);
  });
});

describe("layout", () => {
  it("collapses to a rail that alone has the developer console, and expands again", async () => {
    const { shell } = await startWindow({ answers: { toggle_devtools: { error: "Developer tools are unavailable" } } });
    expect(screen.queryByRole("button", { name: "Toggle developer console" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    const expand = screen.getByRole("button", { name: "Expand sidebar" });
    expect(expand.getAttribute("aria-expanded")).toBe("false");
    expect(document.querySelector(".sidebar")?.getAttribute("style")).toContain("width: 48px");
    fireEvent.click(screen.getByRole("button", { name: "Toggle developer console" }));
    await settle();
    expect(shell.argsOf("toggle_devtools")).toEqual([{}]);
    expect(message()).toBe("Developer tools are unavailable");
    fireEvent.click(screen.getByRole("button", { name: "Two" }));
    await settle();
    expect(shell.tabModel?.state.activeTabId).toBe("tab-2");
    fireEvent.click(expand);
    expect(window.localStorage.getItem("browser.sidebarCollapsed")).toBe("false");
  });

  it("moves the tabs to a strip above the window and leaves the bookmarks in the sidebar", async () => {
    await startWindow({ storage: { "browser.tabPosition": "top" } });
    expect(screen.getByRole("region", { name: "Open tabs" }).className).toBe("detached-tab-strip top");
    expect(document.querySelector(".sidebar")?.classList.contains("tabs-detached")).toBe(true);
    expect(screen.queryByRole("group", { name: "Sidebar views" })).toBeNull();
    expect(screen.getByRole("tree", { name: "Open tabs" }).className).toContain("horizontal");
  });

  it("switches between the tab and bookmark views", async () => {
    await startWindow();
    fireEvent.click(screen.getByRole("radio", { name: "Bookmarks" }));
    expect(screen.queryByRole("tree", { name: "Open tabs" })).toBeNull();
    fireEvent.click(screen.getByRole("radio", { name: "Tabs" }));
    expect(screen.getByRole("tree", { name: "Open tabs" })).toBeTruthy();
  });
});

describe("the sizer", () => {
  const sizer = () => screen.getByRole("separator", { name: "Resize tab sidebar" });

  it.each([
    ["left", [[500, 360], [100, 176], [250, 250]]],
    ["right", [[1024 - 500, 360], [1024 - 100, 176], [1024 - 250, 250]]],
  ] as const)("keeps the width within its limits while dragged on the %s", async (side, moves) => {
    await startWindow({ storage: { "browser.sidebarSide": side } });
    vi.spyOn(window, "innerWidth", "get").mockReturnValue(1024);
    fireEvent.pointerDown(sizer());
    for (const [x, width] of moves) {
      act(() => void window.dispatchEvent(new MouseEvent("pointermove", { clientX: x })));
      expect(sizer().getAttribute("aria-valuenow")).toBe(String(width));
    }
    act(() => void window.dispatchEvent(new MouseEvent("pointerup")));
    act(() => void window.dispatchEvent(new MouseEvent("pointermove", { clientX: 300 })));
    expect(sizer().getAttribute("aria-valuenow")).toBe("250");
    fireEvent.doubleClick(sizer());
    expect(window.localStorage.getItem("browser.sidebarWidth")).toBe("240");
  });

  it.each([
    ["ArrowLeft", "350", "338"],
    ["ArrowRight", "350", "360"],
    ["ArrowLeft", "180", "176"],
  ])("%s from %s gives %s", async (key, from, to) => {
    await startWindow({ storage: { "browser.sidebarWidth": from, "browser.sidebarSide": "right" } });
    sizer().focus();
    fireEvent.keyDown(sizer(), { key });
    expect(sizer().getAttribute("aria-valuenow")).toBe(to);
  });
});

describe("the tab position menu", () => {
  it("sends the position at start and on change, and follows the menu for this window only", async () => {
    const { shell } = await startWindow();
    expect(shell.argsOf("sync_tab_position_menu")).toEqual([{ position: "left" }]);
    act(() => shell.emit("browser://tab-position-menu", { windowLabel: "browser-window-3", position: "top" }));
    act(() => shell.emit("browser://tab-position-menu", { windowLabel: "main", position: "sideways" }));
    expect(window.localStorage.getItem("browser.tabPosition")).toBe("left");
    act(() => shell.emit("browser://tab-position-menu", { windowLabel: "main", position: "right" }));
    await settle();
    expect(window.localStorage.getItem("browser.tabPosition")).toBe("right");
    expect(window.localStorage.getItem("browser.sidebarSide")).toBe("right");
    expect(shell.argsOf("sync_tab_position_menu").at(-1)).toEqual({ position: "right" });
  });

  it("shows a failed sync as the message", async () => {
    await startWindow({ answers: { sync_tab_position_menu: { error: "The menu is unavailable" } } });
    expect(message()).toBe("The menu is unavailable");
  });
});

describe("favicons", () => {
  const faviconRequests = (calls: { command: string; args: Record<string, unknown> }[]) =>
    calls.filter((call) => call.command === "get_tab_favicon").map((call) => call.args.tabId);

  it("asks once per tab and URL after 100 ms, not for loading or non-web tabs, and shows the answer", async () => {
    const { shell } = await startWindow({
      tabs: [
        { id: "tab-1", url: "HTTPS://one.example/", title: "One" },
        { id: "tab-2", url: "https://two.example/", title: "Two", loading: true },
        { id: "tab-3", url: "about:blank", title: "Blank" },
      ],
      answers: { get_tab_favicon: { value: "data:image/png;base64,AAAA" } },
    });
    await settle(150);
    expect(faviconRequests(shell.calls)).toEqual(["tab-1"]);
    expect(document.querySelector('[data-tab-id="tab-1"] img')?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    fireEvent.error(document.querySelector('[data-tab-id="tab-1"] img') as Element);
    expect(document.querySelector('[data-tab-id="tab-1"] img')).toBeNull();
    act(() => void shell.tabModel?.run("select_tab", { tabId: "tab-3" }));
    await settle(150);
    expect(faviconRequests(shell.calls)).toEqual(["tab-1"]);
  });

  it.each([
    ["an empty answer", { value: "" }],
    ["a failure", { error: "Favicon lookup failed" }],
  ])("after %s asks again only when the tab's URL changes", async (_case, answer) => {
    const { shell } = await startWindow({ tabs: [{ id: "tab-1", url: "https://one.example/", title: "One" }], answers: { get_tab_favicon: answer } });
    await settle(150);
    act(() => void shell.tabModel?.run("select_tab", { tabId: "tab-1" }));
    await settle(150);
    expect(faviconRequests(shell.calls)).toEqual(["tab-1"]);
    act(() => void shell.tabModel?.run("navigate", { tabId: "tab-1", url: "https://one.example/next" }));
    await nextFrame();
    await settle(150);
    expect(faviconRequests(shell.calls)).toEqual(["tab-1", "tab-1"]);
    expect(message()).toBe("");
  });

  it.each([
    ["has no icon", { value: "" }],
    ["fails", { error: "Favicon lookup failed" }],
  ])("a tab whose next page %s no longer shows the icon of the page before", async (_case, answer) => {
    const { shell } = await startWindow({
      tabs: [{ id: "tab-1", url: "https://one.example/", title: "One" }],
      answers: { get_tab_favicon: { value: "data:image/png;base64,AAAA" } },
    });
    await settle(150);
    expect(document.querySelector('[data-tab-id="tab-1"] img')).not.toBeNull();
    shell.answers.get_tab_favicon = answer;
    act(() => void shell.tabModel?.run("navigate", { tabId: "tab-1", url: "https://two.example/" }));
    await nextFrame();
    await settle(150);
    expect(document.querySelector('[data-tab-id="tab-1"] img')).toBeNull();

    // Back on the first page, the tab is asked again and shows its icon.
    shell.answers.get_tab_favicon = { value: "data:image/png;base64,AAAA" };
    act(() => void shell.tabModel?.run("navigate", { tabId: "tab-1", url: "https://one.example/" }));
    await nextFrame();
    await settle(150);
    expect(faviconRequests(shell.calls)).toEqual(["tab-1", "tab-1", "tab-1"]);
    expect(document.querySelector('[data-tab-id="tab-1"] img')?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
  });
});
