import { act, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { uninstallRecordingShell } from "../testing/recordingShell";
import { windowRenders } from "../testing/windowRenders";
import { defaultTabs, nextFrame, settle, startWindow } from "../testing/windowTest";

vi.mock("./useWindowState", async (importOriginal) => (await import("../testing/windowRenders")).countWindowRenders(importOriginal));

// Renders of the tree's rows: each row, and each row the drag-and-drop contexts draw again.
const rowRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock("../tabs/TabTreeRows", async (importOriginal) => {
  const real = await importOriginal<typeof import("../tabs/TabTreeRows")>();
  return {
    ...real,
    TabTreeItem: (props: Parameters<typeof real.TabTreeItem>[0]) => {
      rowRenders.count += 1;
      return real.TabTreeItem(props);
    },
  };
});

afterEach(uninstallRecordingShell);

const snapshotOf = (titleOfTab2: string, activeTabId = "tab-1") => ({
  tabs: defaultTabs.map((tab) => ({
    windowLabel: "main", loading: false, canGoBack: false, canGoForward: false, private: false, zoom: 1,
    ...tab, title: tab.id === "tab-2" ? titleOfTab2 : tab.title, active: tab.id === activeTabId,
  })),
  activeTabId,
});
const treeLabels = () => screen.queryAllByRole("treeitem").map((item) => item.getAttribute("aria-label"));

describe("a tab list from the back end", () => {
  it("renders nothing when it is the one shown, and renders the change when a tab changed", async () => {
    const { shell } = await startWindow();
    // The sidebar asks for the web pages' icons a moment after the first list, and their answers
    // may render the window: those come first.
    await waitFor(() => expect(shell.commands().filter((command) => command === "get_tab_favicon")).toHaveLength(2));
    act(() => shell.emit("browser://tabs-changed", snapshotOf("Two")));
    await settle();
    const rendersBefore = windowRenders.count;

    for (let again = 0; again < 3; again++) act(() => shell.emit("browser://tabs-changed", snapshotOf("Two")));
    await settle();
    expect(windowRenders.count).toBe(rendersBefore);

    act(() => shell.emit("browser://tabs-changed", snapshotOf("Renamed")));
    await settle();
    expect(windowRenders.count).toBeGreaterThan(rendersBefore);
    expect(treeLabels()).toContain("Renamed");
  });

  it("renders only the row of the tab that changed", async () => {
    const { shell } = await startWindow();
    await waitFor(() => expect(shell.commands().filter((command) => command === "get_tab_favicon")).toHaveLength(2));
    await settle();
    act(() => shell.emit("browser://tabs-changed", snapshotOf("Two")));
    await settle();

    const before = { window: windowRenders.count, rows: rowRenders.count };
    act(() => shell.emit("browser://tabs-changed", snapshotOf("A page's new title")));
    await settle();
    expect(windowRenders.count).toBeGreaterThan(before.window);
    expect(rowRenders.count - before.rows).toBe(1);
    expect(treeLabels()).toEqual(["One", "A page's new title", "New Tab"]);
  });
});

describe("the tab lists of a page's load", () => {
  it("render the window once, with the latest of a burst", async () => {
    const { shell } = await startWindow();
    await settle(150);
    const before = windowRenders.count;
    act(() => {
      for (const title of ["Loading", "Committed", "Loaded"]) shell.emit("browser://tabs-changed", snapshotOf(title));
    });
    expect(windowRenders.count).toBe(before);
    await nextFrame();
    expect(windowRenders.count).toBe(before + 1);
    expect(treeLabels()).toEqual(["One", "Loaded", "New Tab"]);
  });

  it("give way to a command's answer, which came after them", async () => {
    const { shell } = await startWindow();
    shell.answers.select_tab = { value: snapshotOf("Two", "tab-2") };
    act(() => shell.emit("browser://tabs-changed", snapshotOf("Older")));
    act(() => (document.querySelector('[data-tab-id="tab-2"]') as HTMLElement).click());
    await settle(150);
    expect(shell.argsOf("select_tab")).toEqual([{ tabId: "tab-2" }]);
    expect(treeLabels()).toEqual(["One", "Two", "New Tab"]);
  });

  it("reach the current copies at once, for a key pressed before the next frame", async () => {
    const { shell } = await startWindow();
    act(() => shell.emit("browser://tabs-changed", snapshotOf("Two", "tab-2")));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "w", ctrlKey: true, bubbles: true, cancelable: true })));
    await settle();
    expect(shell.argsOf("close_tab")).toEqual([{ tabId: "tab-2" }]);
  });

  it("are applied before the next event is handled", async () => {
    const { shell } = await startWindow();
    act(() => shell.emit("browser://tabs-changed", snapshotOf("Two", "tab-2")));
    act(() => shell.emit("browser://shortcut", "close-tab"));
    await settle();
    expect(shell.argsOf("close_tab")).toEqual([{ tabId: "tab-2" }]);
  });
});
