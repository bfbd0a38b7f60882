import { assert, assertEqual } from "../harness.mjs";
import { downloads as someDownloads, history, snapshot, tab, websiteTabs, windowAnswers } from "../fixtures/windowData.mjs";
import { answer, argsOf, clearCalls, openWindow, screenshotsOf, text } from "../windowPage.mjs";

const address = 'input[aria-label="Search or enter address"]';

/** Waits for the window to ask the back end's suggestions popup for `action`; answers its arguments. */
async function popupCall(view, action) {
  await view.page.waitForFunction(
    (wanted) => window.__zeloTest.calls.some((call) => call.command === "control_address_suggestions_popover" && call.args.action === wanted),
    action,
  );
  return (await argsOf(view, "control_address_suggestions_popover")).filter((args) => args.action === action).at(-1);
}

export const scenarios = {
  async "address suggestions show in the back end's popup under the address form: bookmarks first, arrows wrap, Enter and Escape close it"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await clearCalls(view);
    await page.fill(address, "  DOC ");
    let shown = await popupCall(view, "show");
    assertEqual(shown.rows.map((row) => row.title), ["Docs home", "The guide"], "rows for a capitalised word with blanks");
    assertEqual(shown.selectedIndex, 0, "first row highlighted");
    const form = await page.$eval(".address-form", (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    });
    assertEqual(shown.anchor, form, "the popup hangs from the address form");
    assert(!(await page.$("#address-suggestions")), "rows drawn in the page, where the website view hides them");
    assertEqual(await page.$eval(address, (input) => input.getAttribute("aria-expanded")), "true", "the field announces the open list");

    await clearCalls(view);
    await page.keyboard.press("ArrowUp");
    assertEqual((await popupCall(view, "show")).selectedIndex, 1, "Up on the first row wraps to the last");
    await clearCalls(view);
    await page.keyboard.press("ArrowDown");
    assertEqual((await popupCall(view, "show")).selectedIndex, 0, "Down on the last row wraps to the first");

    await page.fill(address, "example");
    await page.keyboard.press("ArrowDown");
    await clearCalls(view);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "navigate"));
    const picked = "https://issues.example.org/";
    assertEqual(await argsOf(view, "navigate"), [{ tabId: "tab-1", url: picked }], "navigation to the highlighted row");
    assertEqual(await page.inputValue(address), picked, "address text after picking");
    await popupCall(view, "close");

    await page.fill(address, "news");
    await popupCall(view, "show");
    await clearCalls(view);
    await page.keyboard.press("Escape");
    await popupCall(view, "close");

    // A row clicked in the popup navigates in the back end: the tab list that follows closes the
    // popup, and a Settings tab that navigated this way is an ordinary tab again.
    const withSettings = [...websiteTabs, tab("tab-3", "", "")];
    await answer(view, "create_tab", { value: snapshot(withSettings, "tab-3") });
    await page.click('button[aria-label="Settings"]');
    await page.waitForSelector(".settings-page");
    await page.fill(address, "shop");
    await popupCall(view, "show");
    await clearCalls(view);
    await view.emit("browser://tabs-changed", snapshot([...websiteTabs, tab("tab-3", history[2].url, "Shop")], "tab-3"));
    await popupCall(view, "close");
    assertEqual(await page.inputValue(address), history[2].url, "the address shows where the popup went");
    assert(!(await page.$(".settings-page")), "the tab still shows Settings after it navigated");
    await view.checkClean();
  },

  async "Enter without suggestions submits the text as typed; a failure shows in the toast; a 100 KB address still works"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await answer(view, "navigate", { error: "Enter a valid web address or search term" });
    await page.fill(address, "no match here at all");
    await clearCalls(view);
    await page.keyboard.press("Enter");
    await page.waitForSelector(".toast");
    assertEqual(await argsOf(view, "navigate"), [{ tabId: "tab-1", url: "no match here at all" }], "submitted text");
    assertEqual(await text(view, ".toast"), "Enter a valid web address or search term", "toast text");
    assert(await page.evaluate(() => document.activeElement?.getAttribute("aria-label") !== "Search or enter address"), "the field kept the focus");

    const huge = "x".repeat(100 * 1024);
    await page.fill(address, huge);
    await answer(view, "navigate", { value: null });
    await clearCalls(view);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "navigate"));
    const sent = await argsOf(view, "navigate");
    assertEqual(sent[0].url.length, huge.length, "length of the submitted address");
    assert(!(await page.$(".toast")), "a successful navigation leaves the old message up");
    await page.click('button[aria-label="Reload"]');
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "reload"));
    await view.checkClean();
  },

  async "a title change reported while typing keeps the typed text; a switch of tab replaces it"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await page.fill(address, "half-typed");
    await view.emit("browser://tabs-changed", snapshot([{ ...websiteTabs[0], title: "Retitled" }, websiteTabs[1]], "tab-1"));
    await page.waitForTimeout(150);
    assertEqual(await page.inputValue(address), "half-typed", "the address field after a title change");
    await view.emit("browser://tabs-changed", snapshot([{ ...websiteTabs[0], title: "Retitled" }, websiteTabs[1]], "tab-2"));
    await page.waitForFunction(
      ([selector, url]) => document.querySelector(selector).value === url, [address, websiteTabs[1].url]);
    await view.checkClean();
  },

  async "submitting the address with no active tab does nothing"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ tabs: [], activeTabId: "" }) });
    await view.page.fill(address, "example.com");
    await clearCalls(view);
    await view.page.keyboard.press("Enter");
    await view.page.waitForTimeout(150);
    assertEqual(await argsOf(view, "navigate"), [], "navigate calls");
    await view.checkClean();
  },

  async "find bar: blank queries stay local, counts read 1 match or n matches, typing searches after 125 ms (screenshots)"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await page.click('button[aria-label="Find in page"]');
    const field = 'form.find-form input[aria-label="Find in page"]';
    await page.waitForFunction((selector) => document.activeElement === document.querySelector(selector), field);
    await clearCalls(view);
    await page.fill(field, "   ");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(200);
    assertEqual(await argsOf(view, "find_in_page"), [], "find calls for a blank query");

    await answer(view, "find_in_page", { value: 3 });
    await page.fill(field, "word");
    await page.waitForFunction(() => document.querySelector(".find-count")?.textContent === "3 matches");
    assertEqual(await argsOf(view, "find_in_page"), [{ tabId: "tab-1", query: "word", backwards: false }], "search as you type");
    await answer(view, "find_in_page", { value: 1 });
    await page.keyboard.press("Shift+Enter");
    await page.waitForFunction(() => document.querySelector(".find-count")?.textContent === "1 match");
    assertEqual((await argsOf(view, "find_in_page")).at(-1).backwards, true, "Shift+Enter searches backwards");
    await screenshotsOf(view, "toolbar-find");

    await answer(view, "find_in_page", { error: "The page did not answer the search" });
    await page.click('button[aria-label="Find previous"]');
    await page.waitForSelector(".toast");
    assertEqual(await text(view, ".toast"), "The page did not answer the search", "failed find");
    assert(await page.$(field), "the find bar closed after a failure");
    await page.focus(field);
    await page.keyboard.press("Escape");
    assert(!(await page.$(field)), "Escape left the find bar open");
    await page.keyboard.press("Control+f");
    await page.waitForFunction((selector) => document.activeElement === document.querySelector(selector), field);
    assertEqual(await page.inputValue(field), "", "a reopened find bar starts empty");
    await view.checkClean();
  },

  async "downloads popover: badge, newest eight, reveal failures, View All Downloads and the narrowed page area (screenshots)"(harness) {
    const many = Array.from({ length: 100 }, (_, index) => ({
      ...someDownloads[index % 3],
      id: `download-${100 - index}`,
      filename: `file-${100 - index}.bin`,
    }));
    const view = await openWindow(harness, { answers: windowAnswers({ get_downloads: { value: many } }), viewport: { width: 1000, height: 700 } });
    const { page } = view;
    assertEqual(await text(view, ".download-count"), "99+", "badge for 100 downloads");
    assertEqual(await page.getAttribute(".downloads-trigger", "aria-label"), "Recent downloads, 100 items", "trigger label");
    const closedBounds = (await argsOf(view, "set_view_bounds")).at(-1);
    await page.click(".downloads-trigger");
    await page.waitForSelector("#downloads-popover");
    assertEqual(await text(view, ".downloads-popover-heading"), "Downloads 100 items", "heading");
    assertEqual(await page.$$eval(".downloads-popover-entry", (rows) => rows.length), 8, "rows listed");
    assertEqual(await text(view, ".downloads-popover-entry:nth-child(1) .download-status"), "Downloading · 1,234,567 bytes", "running status");
    await page.waitForFunction(() => window.__zeloTest.calls.filter((call) => call.command === "set_view_bounds").length >= 2);
    const openBounds = (await argsOf(view, "set_view_bounds")).at(-1);
    assertEqual(openBounds.width, closedBounds.width - 380, "page area width while the popover is open");
    await screenshotsOf(view, "toolbar-downloads");

    await answer(view, "reveal_download", { error: "The downloaded file no longer exists" });
    await page.click('.downloads-popover button[aria-label="Reveal file-99.bin"]');
    await page.waitForSelector(".toast");
    assertEqual(await text(view, ".toast"), "The downloaded file no longer exists", "reveal failure");
    assert(await page.$("#downloads-popover"), "the popover closed after a failure");
    assert(await page.$eval('button[aria-label="Reveal file-100.bin"]', (button) => button.disabled), "reveal enabled for a running download");

    await page.mouse.click(500, 400);
    assert(!(await page.$("#downloads-popover")), "a press outside left the popover open");
    await page.click(".downloads-trigger");
    await page.keyboard.press("Escape");
    assert(!(await page.$("#downloads-popover")), "Escape left the popover open");
    await view.checkClean();
  },

  async "an empty downloads popover and a window event that only opens it"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ get_downloads: { value: [] } }) });
    assert(!(await view.page.$(".download-count")), "badge without downloads");
    await view.emit("browser://show-downloads", null);
    await view.page.waitForSelector("#downloads-popover");
    await view.emit("browser://show-downloads", null);
    await view.page.waitForTimeout(50);
    assertEqual(await text(view, ".downloads-popover-heading"), "recent download history", "heading of an empty popover");
    await view.checkClean();
  },

  async "every toolbar control that fails shows the back end's sentence and the rest keeps working"(harness) {
    const loading = tab("tab-1", "https://example.com/", "Example Domain", { canGoBack: true, canGoForward: true, loading: true });
    const view = await openWindow(harness, { answers: windowAnswers({ tabs: [loading], activeTabId: "tab-1" }) });
    const { page } = view;
    const cases = [
      ["Go back", "go_back", "Could not go back"],
      ["Go forward", "go_forward", "Could not go forward"],
      ["Stop loading", "stop_loading", "Could not stop loading"],
      ["Page security and permissions", "toggle_page_security_popover", "Native security popovers are currently available on macOS only"],
      ["Open in another browser", "get_external_browsers", "Choosing another browser is currently supported on macOS only"],
    ];
    for (const [label, command, sentence] of cases) {
      await answer(view, command, { error: sentence });
      await page.click(`button[aria-label="${label}"]`);
      await page.waitForFunction((expected) => document.querySelector(".toast")?.textContent === expected, sentence);
    }
    const security = (await argsOf(view, "toggle_page_security_popover"))[0];
    assertEqual(security.info, { origin: "https://example.com", secureHttps: true, location: "unknown", camera: "unknown", microphone: "unknown", playingAudio: false }, "security info");
    assert(security.anchor.width > 0 && security.anchor.height > 0, "security anchor");
    assertEqual(await page.getAttribute('button[aria-label="Page security and permissions"]', "aria-expanded"), "false", "security control state");
    // A tab list with the page loaded again turns Stop back into Reload.
    await view.emit("browser://tabs-changed", snapshot([{ ...loading, loading: false }], "tab-1"));
    await answer(view, "reload", { error: "Could not reload" });
    await page.click('button[aria-label="Reload"]');
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "Could not reload");
    await view.checkClean();
  },

  async "every toolbar control is reachable with the Tab key"(harness) {
    const view = await openWindow(harness, { answers: windowAnswers({ tabs: [tab("tab-1", "https://unbookmarked.example/", "Example", { canGoBack: true, canGoForward: true })] }) });
    const { page } = view;
    await page.focus('button[aria-label="Go back"]');
    const reached = [];
    for (let step = 0; step < 12; step += 1) {
      reached.push(await page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent));
      await page.keyboard.press("Tab");
    }
    for (const label of ["Go back", "Go forward", "Reload", "Page security and permissions", "Search or enter address", "Bookmark this page", "Find in page", "Open in another browser", "Settings", "Recent downloads, 3 items"]) {
      assert(reached.includes(label), `Tab never reached "${label}": ${reached.join(" | ")}`);
    }
    await view.checkClean();
  },
};
