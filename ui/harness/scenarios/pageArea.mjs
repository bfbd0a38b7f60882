import { assert, assertEqual } from "../harness.mjs";
import { snapshot, tab, websiteTabs, windowAnswers } from "../fixtures/windowData.mjs";
import { answer, argsOf, clearCalls, commandsCalled, openWindow, screenshotsOf, text } from "../windowPage.mjs";

const slotRect = (page) =>
  page.$eval(".webview-slot", (slot) => {
    const { left, top, width, height } = slot.getBoundingClientRect();
    return { x: left, y: top, width, height };
  });
const lastBounds = async (view) => (await argsOf(view, "set_view_bounds")).at(-1);
const waitForCall = (view, command, count = 1) =>
  view.page.waitForFunction(([name, n]) => window.__zeloTest.calls.filter((call) => call.command === name).length >= n, [command, count]);

/** A back end whose create_tab opens one more blank tab after the given ones. */
function withNewTab(tabs, newId = "tab-9") {
  return { value: snapshot([...tabs, tab(newId, "", "")], newId) };
}

export const scenarios = {
  async "the page area reports its rectangle at start, on resize and whenever it moves"(harness) {
    const view = await openWindow(harness, { viewport: { width: 1000, height: 700 } });
    const { page } = view;
    await waitForCall(view, "set_view_bounds");
    assertEqual(await lastBounds(view), await slotRect(page), "bounds at start");

    await clearCalls(view);
    await page.setViewportSize({ width: 1100, height: 760 });
    await waitForCall(view, "set_view_bounds");
    assertEqual(await lastBounds(view), await slotRect(page), "bounds after a resize");

    // Moving the sidebar to the other side keeps the area's size but moves it.
    await answer(view, "create_tab", withNewTab(websiteTabs));
    await page.click('button[aria-label="Settings"]');
    await page.waitForSelector("section.settings-page");
    const before = await slotRect(page);
    await clearCalls(view);
    await page.click('button[aria-label="Bookmarks sidebar on right"]');
    await page.waitForFunction(() => document.querySelector(".webview-slot").getBoundingClientRect().left === 0);
    const moved = await slotRect(page);
    assertEqual(moved.width, before.width, "the area kept its width");
    await waitForCall(view, "set_view_bounds");
    assertEqual(await lastBounds(view), moved, "bounds after the move");
    await view.checkClean();
  },

  async "a tab menu, its inline lists and the toast over a website: the area given to the website leaves them out (screenshots)"(harness) {
    const view = await openWindow(harness, { viewport: { width: 1000, height: 700 } });
    const { page } = view;
    await waitForCall(view, "set_view_bounds");
    const slot = await slotRect(page);
    const reportedLeavesOut = async (what, shown) => {
      const rect = await page.$eval(shown, (element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom };
      });
      await page.waitForFunction(
        ([r]) => {
          const bounds = window.__zeloTest.calls.filter((call) => call.command === "set_view_bounds").at(-1)?.args;
          return bounds && (bounds.x >= r.right || bounds.x + bounds.width <= r.left || bounds.y >= r.bottom || bounds.y + bounds.height <= r.top);
        },
        [rect],
      );
      const bounds = await lastBounds(view);
      assert(bounds.width * bounds.height > 0.5 * slot.width * slot.height, `the website kept too little room beside ${what}: ${JSON.stringify(bounds)}`);
      return bounds;
    };

    await page.click('[role="treeitem"][aria-label="Example Domain"]', { button: "right" });
    await page.waitForSelector(".sidebar-context-popover");
    const menu = await page.$eval(".sidebar-context-popover", (element) => element.getBoundingClientRect().right);
    assert(menu > slot.x, "the menu does not reach over the page area; the check would prove nothing");
    assertEqual((await reportedLeavesOut("the menu", ".sidebar-context-popover")).x, menu, "the website starts right of the menu");
    await page.click('[role="menuitem"]:has-text("Split")');
    await page.waitForSelector('[role="menuitem"]:has-text("Down")');
    await reportedLeavesOut("the menu with its Split list", ".sidebar-context-popover");
    await screenshotsOf(view, "page-area-room-for-menu");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector(".sidebar-context-popover"));
    await page.waitForFunction(([x]) => window.__zeloTest.calls.filter((call) => call.command === "set_view_bounds").at(-1)?.args.x === x, [slot.x]);
    assertEqual(await lastBounds(view), slot, "the whole area again once the menu closed");

    await answer(view, "reload", { error: "Tab page-tab-1 is unavailable" });
    await page.click('button[aria-label="Reload"]');
    await page.waitForSelector(".toast");
    const bounds = await reportedLeavesOut("the toast", ".toast");
    const toastTop = await page.$eval(".toast", (element) => element.getBoundingClientRect().top);
    assertEqual(bounds, { ...slot, height: toastTop - slot.y }, "the website stops above the toast");
    await screenshotsOf(view, "page-area-room-for-toast");
    await view.checkClean();
  },

  async "a failing report of the page area shows its sentence"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ set_view_bounds: { error: "Browser state is unavailable" } }) });
    await view.page.waitForSelector(".toast");
    assertEqual(await text(view, ".toast"), "Browser state is unavailable", "message");
    await view.checkClean();
  },

  async "History: opened as a named tab, refreshed each time, searched once 120 ms after typing (screenshots)"(harness) {
    // The history search the window makes at start, 120 ms after its page area appeared, is not
    // part of the opening.
    const view = await openWindow(harness, { answers: windowAnswers({ create_tab: withNewTab(websiteTabs) }) });
    const { page } = view;
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "search_history"));
    await clearCalls(view);
    await view.emit("browser://show-history", null);
    await page.waitForSelector("section.history-page[aria-label='Browsing history']");
    assertEqual((await commandsCalled(view)).slice(0, 3), ["set_settings_open", "create_tab", "get_history"], "opening sequence");
    assertEqual((await argsOf(view, "set_settings_open"))[0], { open: true }, "early internal-page report");
    assertEqual(await page.$$eval(".history-entry", (rows) => rows.length), 3, "entries");
    assertEqual(await text(view, ".history-entry:nth-child(3) .history-entry-open strong"), "https://shop.example.com/", "untitled entry shows its address");
    await screenshotsOf(view, "page-history");

    await clearCalls(view);
    await page.fill('input[aria-label="Search history"]', "G");
    await page.fill('input[aria-label="Search history"]', "Gu");
    await page.fill('input[aria-label="Search history"]', "  GUIDE ");
    await page.waitForTimeout(400);
    assertEqual(await argsOf(view, "search_history"), [{ query: "  GUIDE " }], "one search after the last key");
    assertEqual(await page.$$eval(".history-entry", (rows) => rows.length), 1, "entries matching the search");
    await page.fill('input[aria-label="Search history"]', "nothing like it");
    await page.waitForSelector("text=No matching pages.");

    // A second opening selects the existing History tab and refreshes the list again.
    await view.emit("browser://tabs-changed", snapshot([...websiteTabs, tab("tab-9", "", "")], "tab-1"));
    await clearCalls(view);
    await view.emit("browser://show-history", null);
    await waitForCall(view, "get_history");
    assertEqual(await argsOf(view, "select_tab"), [{ tabId: "tab-9" }], "the existing History tab selected");
    assertEqual(await argsOf(view, "create_tab"), [], "no second History tab");
    await view.checkClean();
  },

  async "an empty history, and a failing History tab takes the internal-page report back"(harness) {
    const view = await openWindow(harness, {
      answers: windowAnswers({ create_tab: { error: "Could not create the tab" }, get_history: { value: [] }, search_history: { value: [] } }),
    });
    await clearCalls(view);
    await view.emit("browser://show-history", null);
    await view.page.waitForSelector(".toast");
    assertEqual(await text(view, ".toast"), "Could not create the tab", "message");
    assertEqual(await argsOf(view, "set_settings_open"), [{ open: true }, { open: false }], "internal-page reports");
    assertEqual(await argsOf(view, "get_history"), [], "no refresh after a failed opening");
    await view.checkClean();
  },

  async "Settings: typing an address turns the tab back into an ordinary tab (screenshots)"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ create_tab: withNewTab(websiteTabs) }) });
    const { page } = view;
    await page.click('button[aria-label="Settings"]');
    await page.waitForSelector("section.settings-page");
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("browser.tabNames") ?? "{}")["tab-9"] === "Settings");
    await screenshotsOf(view, "page-settings");

    // Filtering can only be switched off here; switching on fails with the platform's sentence.
    await answer(view, "set_filtering_enabled", { error: "Content filtering is currently available on macOS only" });
    await page.click("text=Turn on");
    await page.waitForSelector("section.settings-page p.message");
    assertEqual(await text(view, "section.settings-page p.message"), "Content filtering is currently available on macOS only", "message on the page");
    assertEqual(await argsOf(view, "set_filtering_enabled"), [{ enabled: true }], "filtering request");
    assert(await page.$("text=Turn on"), "the switch changed although the command failed");
    // The exception card speaks of the site Settings was opened from.
    assert(await page.$("text=Allow requests on example.com by disabling filtering for this site."), "current site");

    await clearCalls(view);
    await page.fill('input[aria-label="Search or enter address"]', "zelo.test");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => !document.querySelector("section.settings-page"));
    await waitForCall(view, "set_settings_open");
    assertEqual(await argsOf(view, "set_settings_open"), [{ open: false }], "internal-page report after leaving");
    assertEqual(await argsOf(view, "navigate"), [{ tabId: "tab-9", url: "zelo.test" }], "navigation");
    await page.waitForFunction(() => !("tab-9" in JSON.parse(localStorage.getItem("browser.tabNames") ?? "{}")));
    await view.checkClean();
  },

  async "Settings: pickers stay coupled and Manage bookmarks shows the bookmarks manager"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ create_tab: withNewTab(websiteTabs) }) });
    const { page } = view;
    await page.click('button[aria-label="Settings"]');
    await page.click('button[aria-label="Tabs on top"]');
    await page.click('button[aria-label="Bookmarks sidebar on right"]');
    const shell = await page.$eval(".browser-shell", (element) => [element.dataset.tabPosition, element.dataset.sidebarSide]);
    assertEqual(shell, ["top", "right"], "tab position and sidebar side");
    await page.click('button[aria-label="Tabs on left"]');
    assertEqual(await page.$eval(".browser-shell", (element) => element.dataset.sidebarSide), "left", "sidebar follows tabs on the left");

    await page.click(".theme-select-trigger");
    await page.click('[role="option"]:has-text("Dark")');
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    await clearCalls(view);
    await page.click("text=Manage bookmarks");
    await waitForCall(view, "close_tab");
    assertEqual(await argsOf(view, "close_tab"), [{ tabId: "tab-9" }], "the Settings tab closed");
    await page.waitForSelector(".bookmark-manager");
    await view.checkClean();
  },

  async "Downloads and Keyboard Shortcuts pages (screenshots)"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ create_tab: withNewTab(websiteTabs) }) });
    const { page } = view;
    await page.click(".downloads-trigger");
    await clearCalls(view);
    await page.click("text=View All Downloads");
    await page.waitForSelector("section[aria-label='Downloads']");
    assert(!(await page.$("#downloads-popover")), "the popover stayed open");
    assertEqual(await text(view, ".history-entry:nth-child(1) .download-status"), "Downloading · 1,234,567 bytes", "running download");
    assert(await page.$('progress[aria-label="Downloading big.iso"]'), "progress bar");
    await screenshotsOf(view, "page-downloads");

    await answer(view, "create_tab", withNewTab([...websiteTabs, tab("tab-9", "", "")], "tab-10"));
    await clearCalls(view);
    await view.emit("browser://show-shortcuts", null);
    await page.waitForSelector("section.shortcuts-page");
    assertEqual((await commandsCalled(view)).slice(0, 1), ["create_tab"], "no early internal-page report for shortcuts");
    assertEqual(await page.$$eval(".shortcut-entry", (rows) => rows.length), 15, "shortcut rows");
    await screenshotsOf(view, "page-shortcuts");
    await clearCalls(view);
    await page.click('button[aria-label="Close shortcuts"]');
    await waitForCall(view, "close_tab");
    assertEqual(await argsOf(view, "close_tab"), [{ tabId: "tab-10" }], "the shortcuts tab closed");
    await view.checkClean();
  },

  async "the start page: suggested sites, a failing search, and its pane in a split (screenshots)"(harness) {
    const tabs = [tab("tab-1", "https://example.com/", "Example"), tab("tab-2", "", "")];
    const split = { firstTabId: "tab-1", secondTabId: "tab-2", orientation: "horizontal", firstPanePercent: 30 };
    const view = await openWindow(harness, { answers: windowAnswers({ tabs, activeTabId: "tab-2", get_split_tabs: { value: split } }) });
    const { page } = view;
    await page.waitForSelector(".start-page.start-page-in-split");
    const pane = await page.$eval(".start-page", (element) => {
      const area = element.parentElement.getBoundingClientRect();
      const box = element.getBoundingClientRect();
      return { left: box.left - area.left, width: box.width, areaWidth: area.width };
    });
    const expectedLeft = (pane.areaWidth - 6) * 0.3 + 6;
    assert(Math.abs(pane.left - expectedLeft) < 0.5 && Math.abs(pane.width - (pane.areaWidth - 6) * 0.7) < 0.5, `pane ${JSON.stringify(pane)}`);
    assert(await page.$('button[aria-label="Close split view"]'), "Close split view is offered");
    await screenshotsOf(view, "page-start-split");

    await view.emit("browser://split-changed", null);
    await page.waitForSelector(".start-page:not(.start-page-in-split)");
    await screenshotsOf(view, "page-start");
    await clearCalls(view);
    await page.click("text=Wikipedia");
    await waitForCall(view, "navigate");
    assertEqual(await argsOf(view, "navigate"), [{ tabId: "tab-2", url: "https://www.wikipedia.org/" }], "suggested site");

    await answer(view, "navigate", { error: "Enter a web address or search term" });
    await page.fill('input[aria-label="Search the web"]', " ");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".start-page p.message");
    assertEqual(await text(view, ".start-page p.message"), "Enter a web address or search term", "message on the start page");
    await view.checkClean();
  },

  async "closing the split view, and a failing close"(harness) {
    const split = { firstTabId: "tab-1", secondTabId: "tab-2", orientation: "vertical", firstPanePercent: 50 };
    const view = await openWindow(harness, { answers: windowAnswers({ get_split_tabs: { value: split }, clear_tab_split: { error: "No split view is open" } }) });
    const { page } = view;
    await page.click('button[aria-label="Close split view"]');
    await page.waitForSelector(".toast");
    assert(await page.$('button[aria-label="Close split view"]'), "a failed close hid the button");
    await answer(view, "clear_tab_split", { value: null });
    await page.click('button[aria-label="Close split view"]');
    await page.waitForFunction(() => !document.querySelector('button[aria-label="Close split view"]'));
    await view.checkClean();
  },

  async "every Settings control that fails shows its sentence on the page, and a declined confirmation calls nothing"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ create_tab: withNewTab(websiteTabs) }) });
    const { page } = view;
    await page.click('button[aria-label="Settings"]');
    await page.waitForSelector("section.settings-page");
    const message = () => page.$eval("section.settings-page p.message", (element) => element.textContent).catch(() => "");
    const macOnly = "Content filtering is currently available on macOS only";
    const cases = [
      ["Update EasyList", "update_filter_list", macOnly],
      ["Disable for site", "set_filter_site_exception", macOnly],
      ["New private tab", "create_tab", "Could not open a private tab"],
      ["Clear data", "clear_browsing_data", "Browsing data can only be cleared from the trusted browser UI"],
    ];
    page.on("dialog", (dialog) => void dialog.accept());
    for (const [button, command, sentence] of cases) {
      await answer(view, command, { error: sentence });
      await page.click(`section.settings-page button:has-text("${button}")`);
      await page.waitForFunction(([expected]) => document.querySelector("section.settings-page p.message")?.textContent === expected, [sentence]);
      assertEqual(await message(), sentence, `message after ${button}`);
    }
    assertEqual((await argsOf(view, "set_filter_site_exception"))[0], { domain: "example.com", enabled: true }, "site exception request");
    assert(await page.$('section.settings-page button:has-text("Update EasyList"):not([disabled])'), "the update button stayed busy");

    page.removeAllListeners("dialog");
    page.once("dialog", (dialog) => void dialog.dismiss());
    await clearCalls(view);
    await page.click('section.settings-page button:has-text("Clear data")');
    await page.waitForTimeout(100);
    assertEqual(await argsOf(view, "clear_browsing_data"), [], "calls after a declined confirmation");
    page.once("dialog", (dialog) => void dialog.accept());
    await answer(view, "clear_browsing_data", { value: null });
    await page.click('section.settings-page button:has-text("Clear data")');
    await page.waitForFunction(() => document.querySelector("section.settings-page p.message")?.textContent === "Website data clearing started; it may take a moment. History was cleared.");
    await view.checkClean();
  },

  async "a URL chosen in the native menu leaves an internal page like any other navigation"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ create_tab: withNewTab(websiteTabs) }) });
    const { page } = view;
    await view.emit("browser://open-settings", null);
    await page.waitForSelector("section.settings-page");
    await clearCalls(view);
    await view.emit("browser://open-url-from-menu", "https://menu.example/");
    await page.waitForFunction(() => !document.querySelector("section.settings-page"));
    await waitForCall(view, "set_settings_open");
    assertEqual(await argsOf(view, "navigate"), [{ tabId: "tab-9", url: "https://menu.example/" }], "navigation");
    assertEqual(await argsOf(view, "set_settings_open"), [{ open: false }], "internal-page report");
    await view.checkClean();
  },

  async "without the desktop shell the window shows the start page and its note, and calls nothing"(harness) {
    const view = await harness.openPage("/", { backend: false, viewport: { width: 1000, height: 700 } });
    await view.page.waitForSelector(".start-page");
    assert(await view.page.$("text=Run the desktop app to open websites in the native browser view."), "note");
    await view.checkClean();
  },
};
