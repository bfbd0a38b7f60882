import { act, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { uninstallRecordingShell } from "../testing/recordingShell";
import { windowRenders } from "../testing/windowRenders";
import { defaultTabs, settle, startWindow } from "../testing/windowTest";

vi.mock("./useWindowState", async (importOriginal) => (await import("../testing/windowRenders")).countWindowRenders(importOriginal));

afterEach(uninstallRecordingShell);

const snapshotOf = (titleOfTab2: string) => ({
  tabs: defaultTabs.map((tab) => ({
    windowLabel: "main", loading: false, canGoBack: false, canGoForward: false, private: false, zoom: 1,
    ...tab, title: tab.id === "tab-2" ? titleOfTab2 : tab.title, active: tab.id === "tab-1",
  })),
  activeTabId: "tab-1",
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
});
