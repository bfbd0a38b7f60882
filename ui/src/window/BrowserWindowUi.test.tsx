import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeTabFields } from "../../harness/fakeTabs.mjs";
import { installRecordingShell, uninstallRecordingShell } from "../testing/recordingShell";
import { message, nextFrame, settle, startWindow, storedJson } from "../testing/windowTest";
import { BrowserWindowUi } from "./BrowserWindowUi";
import { windowTitleFor } from "./windowTitle";

vi.mock("../toolbar/Toolbar", async () => ({ Toolbar: (await import("../testing/regionProbes")).ProbeToolbar }));
vi.mock("../pageArea/PageArea", async () => ({ PageArea: (await import("../testing/regionProbes")).ProbePageArea }));

afterEach(uninstallRecordingShell);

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

const addressField = () => screen.getByLabelText<HTMLInputElement>("Search or enter address");
const treeLabels = () => screen.queryAllByRole("treeitem").map((item) => item.getAttribute("aria-label"));
const snapshotOf = (tabs: FakeTabFields[], activeTabId: string, windowLabel: string | null = "main") => ({
  tabs: tabs.map((tab) => ({ ...(windowLabel === null ? {} : { windowLabel }), url: "", title: "", loading: false, canGoBack: false, canGoForward: false, private: false, zoom: 1, ...tab, active: tab.id === activeTabId })),
  activeTabId,
});

describe("start-up", () => {
  it("subscribes in order, then loads bookmarks, state, launch request, history and downloads", async () => {
    const { shell } = await startWindow();
    const listened = vi.mocked(shell.listen).mock.calls.map(([name]) => name);
    expect(listened.filter((name) => subscribedInOrder.includes(name))).toEqual(subscribedInOrder);
    expect(listened.indexOf("browser://shortcut")).toBeGreaterThan(listened.indexOf("browser://split-changed"));
    const sequence = shell.commands().filter((name) =>
      ["get_split_tabs", "get_filter_settings", "load_bookmarks", "get_browser_state", "take_launch_request", "get_history", "get_downloads"].includes(name),
    );
    expect(sequence).toEqual(["get_split_tabs", "get_filter_settings", "load_bookmarks", "get_browser_state", "take_launch_request", "get_history", "get_downloads"]);
    expect(treeLabels()).toEqual(["One", "Two", "New Tab"]);
    expect(addressField().value).toBe("https://one.example/");
  });

  it("keeps the old bookmark list, shows the error and skips the rest when loading the bookmarks fails", async () => {
    window.localStorage.setItem("browser.bookmarks", '[{"title":"Old","url":"https://old.example/"}]');
    const shell = installRecordingShell({ answers: { load_bookmarks: { error: "Browser database is unavailable" } } });
    render(<BrowserWindowUi />);
    await waitFor(() => expect(message()).toBe("Browser database is unavailable"));
    expect(shell.commands()).not.toContain("get_browser_state");
    expect(window.localStorage.getItem("browser.bookmarks")).not.toBeNull();
    expect(shell.argsOf("load_bookmarks")[0]).toMatchObject({ legacyBookmarks: [{ title: "Old", url: "https://old.example/" }] });
  });

  it("removes the old bookmark list once the store has taken it", async () => {
    window.localStorage.setItem("browser.bookmarks", "[]");
    await startWindow();
    expect(window.localStorage.getItem("browser.bookmarks")).toBeNull();
  });

  const oldBookmark = { type: "bookmark", id: "old", title: "Old", url: "https://old.example/", description: "" };
  it.each([
    ["succeeds", { value: [oldBookmark] }, true],
    ["fails", { error: "Browser database is unavailable" }, false],
  ])("an edit made while the start-up load of the old list is pending never reads the store first; the load %s", async (_case, answer, sent) => {
    window.localStorage.setItem("browser.bookmarks", '[{"id":"old","title":"Old","url":"https://old.example/"}]');
    let answerLoad: (value: unknown) => void = () => {};
    let stored: unknown[] = [];
    const shell = installRecordingShell({
      answers: {
        load_bookmarks: (args) => {
          const legacy = args.legacyBookmarks as unknown[];
          if (legacy.length === 0) return { value: stored };
          return { value: new Promise((resolve) => (answerLoad = resolve)) };
        },
        save_bookmarks: (args) => {
          stored = args.bookmarks as unknown[];
          return { value: null };
        },
      },
    });
    render(<BrowserWindowUi />);
    await waitFor(() => expect(shell.commands()).toContain("load_bookmarks"));
    fireEvent.click(screen.getByRole("radio", { name: "Bookmarks" }));
    fireEvent.click(await screen.findByRole("button", { name: "Folder" }));
    await settle();
    expect(shell.commands().filter((name) => name.endsWith("_bookmarks"))).toEqual(["load_bookmarks"]);
    if ("value" in answer) {
      stored = answer.value;
      await act(async () => answerLoad(answer.value));
    } else {
      await act(async () => answerLoad(Promise.reject(answer.error)));
    }
    await settle();
    expect(window.localStorage.getItem("browser.bookmarks") === null).toBe(sent);
    expect(shell.argsOf("load_bookmarks")[0]).toMatchObject({ legacyBookmarks: [{ id: "old", title: "Old" }] });
    if (sent) {
      expect(shell.argsOf("load_bookmarks").slice(1)).toEqual([{ legacyBookmarks: [] }]);
      expect(shell.argsOf("save_bookmarks")).toEqual([{ bookmarks: [expect.objectContaining({ type: "folder", title: "New Folder" }), oldBookmark] }]);
    } else {
      expect(shell.commands().filter((name) => name.endsWith("_bookmarks"))).toEqual(["load_bookmarks"]);
      expect(message()).toBe("Browser database is unavailable");
    }
  });

  it("shows a failed subscription as the message and goes on with the rest of start-up", async () => {
    const shell = installRecordingShell({ tabs: { tabs: [{ id: "tab-1", title: "One" }], activeTabId: "tab-1" } });
    const listen = shell.listen;
    shell.listen = vi.fn(async (name: string, handler) =>
      name === "browser://show-history" ? Promise.reject("The event could not be subscribed") : listen(name, handler),
    );
    render(<BrowserWindowUi />);
    await waitFor(() => expect(shell.commands()).toContain("get_downloads"));
    expect(message()).toBe("The event could not be subscribed");
    expect(shell.listening("browser://split-changed")).toBe(1);
    expect(shell.listening("browser://shortcut")).toBe(1);
    expect(treeLabels()).toEqual(["One"]);
  });

  it("shows a failing split or filter query as the message and still starts", async () => {
    const { shell } = await startWindow({ answers: { get_filter_settings: { error: "Filter settings are not initialized" } } });
    expect(message()).toBe("Filter settings are not initialized");
    expect(shell.commands()).toContain("get_downloads");
  });

  it("ends every subscription when the window goes away, also those that resolve later", async () => {
    const { shell, view } = await startWindow();
    view.unmount();
    for (const name of [...subscribedInOrder, "browser://shortcut", "browser://tab-position-menu", "browser://open-tab-in-folder"]) {
      expect(shell.listening(name)).toBe(0);
    }
  });

  it("without the desktop program calls nothing and shows an empty tab list", async () => {
    render(<BrowserWindowUi />);
    await settle();
    expect(window.__ZELO_SHELL__).toBeUndefined();
    expect(treeLabels()).toEqual([]);
    expect(screen.getByRole("tree", { name: "Open tabs" })).toBeTruthy();
  });
});

describe("launch requests", () => {
  it.each([
    ["no request", null, []],
    ["a private request", { url: "https://private.example/", private: true }, [{ private: true }]],
    ["a normal request", { url: "https://normal.example/", private: false }, [{ private: false }]],
  ])("%s at start-up", async (_case, request, creates) => {
    const { shell } = await startWindow({ answers: { take_launch_request: { value: request } } });
    expect(shell.argsOf("create_tab")).toEqual(creates);
    if (request) {
      const created = shell.tabModel?.state.activeTabId;
      expect(shell.argsOf("navigate")).toEqual([{ tabId: created, url: request.url }]);
    }
  });

  it("opens a request that arrives later and shows a failure", async () => {
    const { shell } = await startWindow({ answers: { navigate: { error: "Enter a valid web address or search term" } } });
    act(() => shell.emit("browser://launch-request", { url: "bad url", private: false }));
    await waitFor(() => expect(message()).toBe("Enter a valid web address or search term"));
    expect(shell.argsOf("create_tab")).toEqual([{ private: false }]);
  });
});

describe("applying a tab list", () => {
  it.each([
    ["one tab of another window", false, snapshotOf([{ id: "tab-9", title: "Nine" }, { id: "tab-8", windowLabel: "browser-window-4" } as FakeTabFields], "tab-9")],
    ["tabs without a window label", true, snapshotOf([{ id: "tab-9", title: "Nine" }], "tab-9", null)],
  ])("%s: applied %s", async (_case, applied, payload) => {
    const { shell } = await startWindow();
    act(() => shell.emit("browser://tabs-changed", payload));
    await nextFrame();
    expect(treeLabels()).toEqual(applied ? ["Nine"] : ["One", "Two", "New Tab"]);
  });

  it.each([["empty", ""], ["null", null]])("an active tab id that is %s empties the address field", async (_case, activeTabId) => {
    const { shell } = await startWindow();
    act(() => shell.emit("browser://tabs-changed", { ...snapshotOf([{ id: "tab-1", url: "https://one.example/" }], ""), activeTabId }));
    await nextFrame();
    expect(addressField().value).toBe("");
  });

  it.each([
    ["a title change of the active tab keeps it", "tab-1", "https://one.example/", "half-typed"],
    ["another active tab replaces it", "tab-2", "https://one.example/", "https://two.example/"],
    ["a new URL of the active tab replaces it", "tab-1", "https://three.example/", "https://three.example/"],
  ])("text being typed in the address field: %s", async (_case, activeTabId, firstUrl, expected) => {
    const { shell } = await startWindow();
    fireEvent.change(addressField(), { target: { value: "half-typed" } });
    const tabs = [
      { id: "tab-1", url: firstUrl, title: "Renamed" },
      { id: "tab-2", url: "https://two.example/", title: "Two" },
    ];
    act(() => shell.emit("browser://tabs-changed", snapshotOf(tabs, activeTabId)));
    await nextFrame();
    expect(addressField().value).toBe(expected);
  });

  it("follows the tabs with the tree and forgets closed tabs' names and pages, but not pinned ones", async () => {
    const { shell } = await startWindow({
      storage: {
        "browser.tabTree": JSON.stringify([{ id: "f", type: "folder", title: "Work", collapsed: false, children: [{ id: "tab-2", type: "tab" }] }]),
        "browser.tabNames": JSON.stringify({ "tab-2": "Second", "tab-7": "Gone" }),
        "browser.historyTabs": JSON.stringify(["tab-7", "tab-3"]),
        "browser.settingsTabs": JSON.stringify(["tab-7"]),
        "browser.pinnedTabs": JSON.stringify(["tab-7"]),
      },
    });
    expect(storedJson("browser.tabTree")).toEqual([
      { id: "f", type: "folder", title: "Work", collapsed: false, children: [{ id: "tab-2", type: "tab" }] },
      { id: "tab-1", type: "tab" },
      { id: "tab-3", type: "tab" },
    ]);
    expect(storedJson("browser.tabNames")).toEqual({ "tab-2": "Second" });
    expect(storedJson("browser.historyTabs")).toEqual(["tab-3"]);
    expect(storedJson("browser.settingsTabs")).toEqual([]);
    expect(storedJson("browser.pinnedTabs")).toEqual(["tab-7"]);
    expect(shell.commands()).not.toContain("reorder_tabs");
  });
});

describe("window title", () => {
  it.each([
    ["", "Zelo"],
    ["New Tab", "Zelo"],
    ["Inbox", "Inbox \u2014 Zelo"],
  ])("the name %j gives %j", (name, title) => {
    expect(windowTitleFor(name)).toBe(title);
  });

  it("uses a custom name whatever the page title, and shows a failed title call", async () => {
    const { shell } = await startWindow({ activeTabId: "tab-2", storage: { "browser.tabNames": '{"tab-2":"Mail"}' } });
    expect(shell.argsOf("(setTitle)").at(-1)).toEqual({ title: "Mail \u2014 Zelo" });
    shell.answers["(setTitle)"] = { error: "The window is gone" };
    act(() => shell.emit("browser://tabs-changed", snapshotOf([{ id: "tab-3", title: "New Tab" }], "tab-3")));
    await waitFor(() => expect(message()).toBe("The window is gone"));
    expect(shell.argsOf("(setTitle)").at(-1)).toEqual({ title: "Zelo" });
  });
});

describe("shortcuts", () => {
  it.each([
    ["next-tab-page", [{ backwards: false }]],
    ["previous-tab", [{ backwards: true }]],
    ["zoom-in", []],
    ["settings", []],
  ])("the event %j cycles %j", async (payload, cycles) => {
    const { shell } = await startWindow();
    act(() => shell.emit("browser://shortcut", payload));
    await settle();
    expect(shell.argsOf("cycle_tab").map(({ backwards }) => ({ backwards }))).toEqual(cycles);
  });

  it.each([
    [{ key: "t", ctrlKey: true }, "create_tab", { private: false }],
    [{ key: "N", ctrlKey: true, shiftKey: true }, "create_tab", { private: true }],
    [{ key: "w", ctrlKey: true }, "close_tab", { tabId: "tab-1" }],
    [{ key: "T", ctrlKey: true, shiftKey: true }, "reopen_closed_tab", {}],
    [{ key: "r", ctrlKey: true }, "reload", { tabId: "tab-1" }],
    [{ key: "ArrowLeft", altKey: true }, "go_back", { tabId: "tab-1" }],
    [{ key: "ArrowRight", altKey: true }, "go_forward", { tabId: "tab-1" }],
  ])("the key %j sends %s", async (key, command, args) => {
    const { shell } = await startWindow();
    const event = new KeyboardEvent("keydown", { ...key, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(event));
    await settle();
    expect(event.defaultPrevented).toBe(true);
    expect(shell.argsOf(command)).toContainEqual(args);
  });

  it("focuses and selects the address with Ctrl+L, opens find with Ctrl+F and closes it with Escape", async () => {
    await startWindow();
    fireEvent.keyDown(window, { key: "l", ctrlKey: true });
    expect(document.activeElement).toBe(addressField());
    expect([addressField().selectionStart, addressField().selectionEnd]).toEqual([0, addressField().value.length]);
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    expect(screen.getByRole("search", { name: "Find in page" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("search")).toBeNull();
  });

  it("reach the window from the bookmark form, whose Escape only closes the form", async () => {
    const { shell } = await startWindow();
    fireEvent.click(screen.getByRole("radio", { name: "Bookmarks" }));
    fireEvent.click(screen.getByRole("button", { name: "Bookmark" }));
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    const title = screen.getByLabelText("Bookmark title");
    fireEvent.keyDown(title, { key: "t", ctrlKey: true });
    await settle();
    expect(shell.argsOf("create_tab")).toEqual([{ private: false }]);
    fireEvent.keyDown(screen.getByLabelText("Bookmark title"), { key: "Escape" });
    expect(screen.queryByLabelText("Bookmark title")).toBeNull();
    expect(screen.getByRole("search", { name: "Find in page" })).toBeTruthy();
  });

  it("blurs the address field when the page is clicked", async () => {
    const { shell } = await startWindow();
    addressField().focus();
    act(() => shell.emit("browser://page-pointer-down", null));
    expect(document.activeElement).not.toBe(addressField());
  });
});

describe("URLs from the native menu", () => {
  it("navigates the active tab and ends its internal page", async () => {
    const { shell } = await startWindow({ storage: { "browser.historyTabs": '["tab-1"]', "browser.tabNames": '{"tab-1":"history"}' } });
    act(() => shell.emit("browser://open-url-from-menu", "https://menu.example/"));
    await settle();
    expect(shell.argsOf("navigate")).toEqual([{ tabId: "tab-1", url: "https://menu.example/" }]);
    expect(storedJson("browser.historyTabs")).toEqual([]);
    expect(storedJson("browser.tabNames")).toEqual({});
  });

  it("opens a new tab for it when no tab is active", async () => {
    const { shell } = await startWindow({ activeTabId: "none" });
    act(() => shell.emit("browser://open-url-from-menu", "https://menu.example/"));
    await settle();
    expect(shell.argsOf("create_tab")).toEqual([{}]);
    expect(shell.argsOf("navigate")).toEqual([{ tabId: "tab-101", url: "https://menu.example/" }]);
  });
});

describe("local storage", () => {
  const garbage = {
    "browser.sidebarWidth": "999",
    "browser.sidebarCollapsed": "TRUE",
    "browser.sidebarSide": "middle",
    "browser.tabPosition": "{",
    "browser.tabTree": '{"not":"a list"}',
    "browser.tabNames": "[1,2]",
    "browser.historyTabs": "null",
    "browser.settingsTabs": "\u0000",
    "browser.pinnedTabs": '[1,null,"tab-2"]',
    "browser.theme": "purple",
    "browser.customPageContextMenu": "nope",
    "browser.bookmarks": "{{{",
  };

  it("keeps working on garbage in every key and writes the parsed values back", async () => {
    const { shell } = await startWindow({ storage: garbage });
    expect(treeLabels()).toEqual(["One", "Two", "New Tab"].filter((label) => label !== "Two"));
    expect(shell.argsOf("load_bookmarks")[0]).toEqual({ legacyBookmarks: [] });
    const stored = Object.fromEntries(Object.keys(garbage).map((key) => [key, window.localStorage.getItem(key)]));
    expect(stored).toMatchObject({
      "browser.sidebarWidth": "240",
      "browser.sidebarCollapsed": "false",
      "browser.sidebarSide": "left",
      "browser.tabPosition": "left",
      "browser.tabNames": "{}",
      "browser.historyTabs": "[]",
      "browser.settingsTabs": "[]",
      "browser.pinnedTabs": '["tab-2"]',
      "browser.theme": "system",
      "browser.customPageContextMenu": "true",
    });
    expect(document.documentElement.dataset.theme).toMatch(/^(light|dark)$/);
  });

  it("in a second window neither reads nor writes main's tab organisation, but shares the preferences", async () => {
    const stored = {
      "browser.tabTree": JSON.stringify([{ id: "f", type: "folder", title: "Main's folder", collapsed: false, children: [] }]),
      "browser.tabNames": '{"tab-50":"Kept"}',
      "browser.pinnedTabs": '["tab-50"]',
      "browser.historyTabs": '["tab-50"]',
      "browser.settingsTabs": '["tab-51"]',
      "browser.theme": "dark",
    };
    const { shell } = await startWindow({ windowLabel: "browser-window-7", storage: stored });
    expect(treeLabels()).toEqual(["One", "Two", "New Tab"]);
    act(() => shell.emit("browser://tabs-changed", snapshotOf([{ id: "tab-1", title: "One" }], "tab-1", "browser-window-7")));
    for (const [key, value] of Object.entries(stored)) expect(window.localStorage.getItem(key)).toBe(value);
    expect(document.documentElement.dataset.theme).toBe("dark");
  });

  it("in a second window keeps its tab tree under its own key, which the back end reads for its pages' folders", async () => {
    const mainTree = JSON.stringify([{ id: "f", type: "folder", title: "Main's folder", collapsed: false, children: [] }]);
    const stale = JSON.stringify([{ id: "old", type: "folder", title: "From an earlier window", collapsed: false, children: [] }]);
    await startWindow({ windowLabel: "browser-window-7", storage: { "browser.tabTree": mainTree, "browser.tabTree.browser-window-7": stale } });
    expect(treeLabels()).toEqual(["One", "Two", "New Tab"]);
    fireEvent.click(screen.getByRole("button", { name: "Create tab folder" }));
    await settle();
    const own = storedJson("browser.tabTree.browser-window-7") as { id: string; type: string; title?: string }[];
    expect(own.map((node) => node.title ?? node.id)).toEqual(["New Folder", "tab-1", "tab-2", "tab-3"]);
    expect(window.localStorage.getItem("browser.tabTree")).toBe(mainTree);
  });

  it("never stores a private tab's custom name", async () => {
    await startWindow({
      tabs: [
        { id: "tab-1", title: "Public" },
        { id: "tab-2", title: "Secret", private: true },
      ],
      storage: { "browser.tabNames": '{"tab-1":"Mine","tab-2":"Hidden"}' },
    });
    expect(storedJson("browser.tabNames")).toEqual({ "tab-1": "Mine" });
    expect(treeLabels()).toEqual(["Mine", "Hidden"]);
  });
});
