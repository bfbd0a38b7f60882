import { act, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { BrowserTab, TabsSnapshot } from "../bridge/types";
import { installRecordingShell, uninstallRecordingShell, type Answer } from "../testing/recordingShell";
import { BrowserWindowUi } from "./BrowserWindowUi";

afterEach(uninstallRecordingShell);

export function tab(id: string, fields: Partial<BrowserTab> = {}): BrowserTab {
  return {
    id,
    windowLabel: "main",
    url: `https://example.com/${id}`,
    title: `Title ${id}`,
    loading: false,
    canGoBack: false,
    canGoForward: false,
    active: false,
    private: false,
    zoom: 1,
    ...fields,
  };
}

export function snapshot(tabs: BrowserTab[], activeTabId = ""): TabsSnapshot {
  return { tabs: tabs.map((t) => ({ ...t, active: t.id === activeTabId })), activeTabId };
}

const subscribedInOrder = [
  "browser://tabs-changed",
  "browser://page-pointer-down",
  "browser://open-settings",
  "browser://show-history",
  "browser://show-downloads",
  "browser://show-shortcuts",
  "browser://history-changed",
  "browser://bookmarks-changed",
  "browser://open-url-from-menu",
  "browser://import-bookmarks",
  "browser://export-bookmarks",
  "browser://clear-history-request",
  "browser://downloads-changed",
  "browser://launch-request",
  "browser://split-changed",
];

async function startWindow(answers: Record<string, Answer> = {}, label = "main") {
  const shell = installRecordingShell(label, {
    get_browser_state: { value: snapshot([tab("tab-1"), tab("tab-2")], "tab-1") },
    load_bookmarks: { value: [] },
    get_history: { value: [] },
    get_downloads: { value: [] },
    ...answers,
  });
  const view = render(<BrowserWindowUi />);
  await waitFor(() => expect(shell.commands()).toContain("get_downloads"));
  return { shell, view };
}

describe("start-up", () => {
  it("subscribes in order, then loads bookmarks, state, launch request, history and downloads", async () => {
    const { shell } = await startWindow();
    const listened = (shell.listen as unknown as { mock: { calls: [string][] } }).mock.calls.map(([name]) => name);
    expect(listened.filter((name) => subscribedInOrder.includes(name))).toEqual(subscribedInOrder);
    expect(listened).toContain("browser://shortcut");
    const sequence = shell.commands().filter((name) =>
      ["load_bookmarks", "get_browser_state", "take_launch_request", "get_history", "get_downloads"].includes(name),
    );
    expect(sequence).toEqual(["load_bookmarks", "get_browser_state", "take_launch_request", "get_history", "get_downloads"]);
  });

  it("keeps the old bookmark list and skips the rest when loading the bookmarks fails", async () => {
    window.localStorage.setItem("browser.bookmarks", '[{"title":"Old","url":"https://old.example/"}]');
    const shell = installRecordingShell("main", { load_bookmarks: { error: "Browser database is unavailable" } });
    const view = render(<BrowserWindowUi />);
    await waitFor(() => expect(shell.commands()).toContain("load_bookmarks"));
    await act(async () => {});
    expect(shell.commands()).not.toContain("get_browser_state");
    expect(window.localStorage.getItem("browser.bookmarks")).not.toBeNull();
    expect(shell.argsOf("load_bookmarks")[0]).toMatchObject({ legacyBookmarks: [{ title: "Old", url: "https://old.example/" }] });
    view.unmount();
  });

  it("ends every subscription when the window goes away", async () => {
    const { shell, view } = await startWindow();
    view.unmount();
    for (const name of [...subscribedInOrder, "browser://shortcut"]) expect(shell.listening(name)).toBe(0);
  });
});

describe("applying a tab list", () => {
  it.each([
    ["one tab of another window", [tab("tab-3"), tab("tab-9", { windowLabel: "browser-window-4" })], false],
    ["tabs without a window label", [tab("tab-3", { windowLabel: undefined })], true],
  ])("%s: applied %s", async (_case, tabs, applied) => {
    const { shell } = await startWindow();
    act(() => shell.emit("browser://tabs-changed", snapshot(tabs, "tab-3")));
    const treeText = window.localStorage.getItem("browser.tabTree") ?? "";
    expect(treeText.includes("tab-3")).toBe(applied);
  });
});
