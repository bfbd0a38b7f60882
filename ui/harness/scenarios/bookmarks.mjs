import { assert, assertEqual } from "../harness.mjs";
import { bookmarks, tab, windowAnswers } from "../fixtures/windowData.mjs";
import { answer, argsOf, clearCalls, openWindow, screenshotsOf, text } from "../windowPage.mjs";

const rowTitles = (page) =>
  page.$$eval(".bookmark-manager [role=treeitem]", (rows) => rows.map((row) => row.querySelector("strong, .folder-title, input")?.textContent ?? ""));
const waitForCall = (view, command) => view.page.waitForFunction((name) => window.__zeloTest.calls.some((call) => call.command === name), command);

/** The window with its tabs across the top, so that the sidebar shows the bookmarks manager. */
async function openManager(harness, options = {}) {
  const view = await openWindow(harness, { ...options, storage: { "browser.tabPosition": "top", ...options.storage } });
  await view.page.waitForSelector(".bookmark-manager [role=tree]");
  return view;
}

const theirs = { type: "bookmark", id: "bm-theirs", title: "Saved elsewhere", url: "https://elsewhere.example/", description: "" };

export const scenarios = {
  async "the manager lists the tree; searching opens every folder and clearing restores them (screenshots)"(harness) {
    const view = await openManager(harness);
    const { page } = view;
    assertEqual(await rowTitles(page), ["Work", "Example Domain", "Daily news"], "rows with Work closed");
    await page.click('button[aria-label="Expand Work"]');
    assertEqual(await rowTitles(page), ["Work", "Docs home", "Issue tracker", "Example Domain", "Daily news"], "rows with Work open");
    await screenshotsOf(view, "bookmarks-manager");
    await page.click('button[aria-label="Collapse Work"]');
    await page.fill('input[aria-label="Search bookmarks"]', "TEAM");
    assertEqual(await rowTitles(page), ["Work", "Docs home"], "a description match opens its folder");
    await page.fill('input[aria-label="Search bookmarks"]', "nothing matches");
    assert(await page.$("text=No matching bookmarks."), "empty result text");
    await page.click('button[aria-label="Clear bookmarks search"]');
    assertEqual(await rowTitles(page), ["Work", "Example Domain", "Daily news"], "the folders as they were before the search");

    // The tree answers to the keyboard: arrows move, Right opens a folder.
    await page.focus('[data-bookmark-id="folder-work"]');
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    assertEqual(await page.evaluate(() => document.activeElement?.dataset.bookmarkId), "bm-docs", "focus after Right and Down");
    await view.checkClean();
  },

  async "adding: an address already bookmarked is refused, blanks are trimmed, and the save keeps what another window stored"(harness) {
    const view = await openManager(harness);
    const { page } = view;
    await page.click("button.bookmark-add");
    const title = page.locator('input[aria-label="Bookmark title"]');
    await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Bookmark title");
    await page.fill('input[aria-label="Bookmark address"]', "https://issues.example.org/");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector(".toast, .start-page .message")?.textContent === "That address is already bookmarked.");
    assert(await title.isVisible(), "the form closed after a refusal");
    await screenshotsOf(view, "bookmarks-form");

    // Meanwhile another window stored a bookmark this window never heard of.
    await answer(view, "load_bookmarks", { value: [theirs, ...bookmarks] });
    await clearCalls(view);
    await title.fill("   ");
    await page.fill('input[aria-label="Bookmark address"]', "  https://new.example/path  ");
    await page.fill('input[aria-label="Bookmark description"]', "  notes  ");
    await page.click('.bookmark-form button[type="submit"]');
    await waitForCall(view, "save_bookmarks");
    const saved = (await argsOf(view, "save_bookmarks"))[0].bookmarks;
    assertEqual(saved[0].title, "https://new.example/path", "a blank title becomes the address");
    assertEqual([saved[0].url, saved[0].description], ["https://new.example/path", "notes"], "trimmed address and description");
    assertEqual(saved.slice(1).map((node) => node.id), ["bm-theirs", "folder-work", "bm-example", "bm-news"], "the stored tree under the new bookmark");
    await page.waitForFunction(() => [...document.querySelectorAll(".bookmark-manager strong")].some((title) => title.textContent === "Saved elsewhere"));
    assert(!(await title.isVisible().catch(() => false)), "the form stayed open");
    await view.checkClean();
  },

  async "editing, renaming and deleting: folders ask first, bookmarks never do"(harness) {
    const view = await openManager(harness);
    const { page } = view;
    // The row's actions are reachable with the keyboard: Tab from the row goes to them.
    await page.focus('[data-bookmark-id="bm-news"]');
    await page.keyboard.press("Tab");
    assertEqual(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Edit Daily news", "Tab from the row");
    await page.keyboard.press("Enter");
    await page.fill('input[aria-label="Bookmark title"]', "Evening news");
    await clearCalls(view);
    await page.click('.bookmark-form button[type="submit"]');
    await waitForCall(view, "save_bookmarks");
    assertEqual((await argsOf(view, "save_bookmarks"))[0].bookmarks.at(-1).title, "Evening news", "edited with its own address");

    await page.hover('[data-bookmark-id="folder-work"] .folder-row');
    await page.click('button[aria-label="Rename Work"]');
    await page.fill('input[aria-label="Folder name"]', "  ");
    await clearCalls(view);
    await page.keyboard.press("Enter");
    await waitForCall(view, "save_bookmarks");
    assertEqual((await argsOf(view, "save_bookmarks"))[0].bookmarks[0].title, "New Folder", "a blank folder name");

    const prompts = [];
    page.once("dialog", (dialog) => {
      prompts.push(dialog.message());
      void dialog.dismiss();
    });
    await answer(view, "load_bookmarks", { value: bookmarks.map((node) => (node.id === "folder-work" ? { ...node, title: "New Folder" } : node)) });
    await clearCalls(view);
    await page.hover('[data-bookmark-id="folder-work"] .folder-row');
    await page.click('button[aria-label="Delete New Folder"]');
    await page.waitForTimeout(100);
    assertEqual(prompts, ["Delete “New Folder” and everything inside it?"], "confirmation");
    assertEqual(await argsOf(view, "save_bookmarks"), [], "saves after a declined deletion");
    page.once("dialog", (dialog) => void dialog.accept());
    await page.click('button[aria-label="Delete New Folder"]');
    await waitForCall(view, "save_bookmarks");
    assert(!(await page.$('[data-bookmark-id="folder-work"]')), "the folder is still shown");
    await clearCalls(view);
    await page.hover('[data-bookmark-id="bm-example"] .bookmark-row');
    await page.click('button[aria-label="Delete Example Domain"]');
    await waitForCall(view, "save_bookmarks");
    await view.checkClean();
  },

  async "the star adds the page once; import and export go through the native dialogs"(harness) {
    const view = await openManager(harness, { answers: windowAnswers({ tabs: [tab("tab-1", "https://fresh.example/", "Fresh page")] }) });
    const { page } = view;
    await page.click('button[aria-label="Bookmark this page"]');
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "Bookmark added.");
    await page.waitForSelector('button[aria-label="Page bookmarked"][aria-pressed="true"]');
    await page.click('button[aria-label="Page bookmarked"]');
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "This page is already bookmarked.");

    // A file that is no bookmark file: the sentence shows and the tree stays.
    const before = await rowTitles(page);
    await answer(view, "(openFileDialog)", { value: "/home/user/notes.txt" });
    await answer(view, "import_bookmarks_html", { error: "No bookmarks were found in that file." });
    await clearCalls(view);
    await view.emit("browser://import-bookmarks", null);
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "No bookmarks were found in that file.");
    assertEqual((await argsOf(view, "(openFileDialog)"))[0], { multiple: false, directory: false, filters: [{ name: "Netscape Bookmarks", extensions: ["html", "htm"] }] }, "dialog options");
    assertEqual(await rowTitles(page), before, "rows after a failed import");

    const imported = [...bookmarks, { type: "folder", id: "imported", title: "Imported Bookmarks", children: [] }];
    await answer(view, "import_bookmarks_html", { value: imported });
    await view.emit("browser://import-bookmarks", null);
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "Bookmarks imported.");
    assert((await rowTitles(page)).includes("Imported Bookmarks"), "imported folder");

    await answer(view, "(saveFileDialog)", { value: null });
    await clearCalls(view);
    await view.emit("browser://export-bookmarks", null);
    await page.waitForTimeout(100);
    assertEqual(await argsOf(view, "export_bookmarks_html"), [], "export after a cancelled dialog");
    await answer(view, "(saveFileDialog)", { value: "/home/user/bookmarks.html" });
    await view.emit("browser://export-bookmarks", null);
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "Bookmarks exported.");
    assertEqual(await argsOf(view, "export_bookmarks_html"), [{ path: "/home/user/bookmarks.html" }], "export path");
    await view.checkClean();
  },

  async "a bookmark held over a closed folder for 600 ms opens it, and drops inside it"(harness) {
    const view = await openManager(harness);
    const { page } = view;
    const from = await page.locator('[data-bookmark-id="bm-news"]').boundingBox();
    const to = await page.locator('[data-bookmark-id="folder-work"]').boundingBox();
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    const targetY = to.y + to.height / 2;
    for (let step = 1; step <= 10; step += 1) await page.mouse.move(from.x + 40, from.y + from.height / 2 + ((targetY - from.y - from.height / 2) * step) / 10);
    await page.waitForTimeout(250);
    assert(!(await page.$('[data-bookmark-id="bm-docs"]')), "the folder opened too early");
    // The other rows stay where they are while dragging; only the drop mark shows the place.
    const shifted = await page.$$eval(".bookmark-manager [role=treeitem]", (rows) =>
      rows.filter((row) => row.dataset.bookmarkId !== "bm-news" && row.style.transform && row.style.transform !== "none").map((row) => row.dataset.bookmarkId),
    );
    assertEqual(shifted, [], "rows moved aside during the drag");
    assert(await page.$('[data-bookmark-id="folder-work"].drop-inside'), "no drop mark inside the folder");
    await page.waitForTimeout(550);
    await page.mouse.move(from.x + 41, targetY);
    await page.waitForSelector('[data-bookmark-id="bm-docs"]');
    await clearCalls(view);
    await page.mouse.up();
    await waitForCall(view, "save_bookmarks");
    const work = (await argsOf(view, "save_bookmarks"))[0].bookmarks.find((node) => node.id === "folder-work");
    assert(work.children.some((node) => node.id === "bm-news"), `the bookmark did not land in the folder: ${JSON.stringify(work)}`);
    await view.checkClean();
  },

  async "after a failed start-up load, an edit first hands the local list over again, then goes onto the stored tree"(harness) {
    const legacy = [{ type: "bookmark", id: "legacy", title: "Kept in local storage", url: "https://legacy.example/", description: "" }];
    const view = await openWindow(harness, {
      answers: windowAnswers({ load_bookmarks: { error: "Browser database is unavailable" } }),
      storage: { "browser.tabPosition": "top", "browser.bookmarks": JSON.stringify(legacy) },
      waitFor: "load_bookmarks",
    });
    const { page } = view;
    await page.waitForSelector(".start-page .message");
    const addBookmark = async (url) => {
      await page.click("button.bookmark-add");
      await page.fill('input[aria-label="Bookmark address"]', url);
      await page.click('.bookmark-form button[type="submit"]');
    };

    // While the store stays unreadable an edit tries the hand-over again, shows the sentence and
    // saves nothing; the local list stays for the next try.
    await clearCalls(view);
    await addBookmark("https://first.example/");
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "load_bookmarks"));
    await page.waitForTimeout(100);
    assertEqual(await text(view, ".start-page .message"), "Browser database is unavailable", "the message");
    assertEqual(await argsOf(view, "load_bookmarks"), [{ legacyBookmarks: legacy }], "the retried hand-over");
    assertEqual(await argsOf(view, "save_bookmarks"), [], "saves while the store cannot be read");
    assertEqual(await page.evaluate(() => localStorage.getItem("browser.bookmarks")), JSON.stringify(legacy), "the local list after a failed hand-over");

    // Once it can be read, the hand-over succeeds, the local list goes, and the edit lands on the
    // stored tree.
    await answer(view, "load_bookmarks", { value: bookmarks });
    await clearCalls(view);
    await addBookmark("https://second.example/");
    await waitForCall(view, "save_bookmarks");
    assertEqual(await argsOf(view, "load_bookmarks"), [{ legacyBookmarks: legacy }, { legacyBookmarks: [] }], "the hand-over, then the read before the save");
    const saved = (await argsOf(view, "save_bookmarks"))[0].bookmarks.map((node) => node.id);
    assert(!saved.includes("legacy"), `the local list was saved: ${saved.join(", ")}`);
    assertEqual(saved.slice(1), bookmarks.map((node) => node.id), "the stored tree under the new bookmark");
    assertEqual(await page.evaluate(() => localStorage.getItem("browser.bookmarks")), null, "the local list once the store took it");
    await view.checkClean();
  },

  async "a failed save shows its sentence and the window keeps the change"(harness) {
    const view = await openManager(harness, { answers: windowAnswers({ save_bookmarks: { error: "Bookmarks can only be changed from the trusted browser UI" } }) });
    const { page } = view;
    await page.click("button.bookmark-add-folder");
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "Bookmarks can only be changed from the trusted browser UI");
    assert(await page.$('input[aria-label="Folder name"]'), "the new folder's name is not being edited");
    await page.keyboard.press("Escape");
    assert((await rowTitles(page)).includes("New Folder"), "the new folder vanished");
    await view.checkClean();
  },

  async "the native context menus and their failures"(harness) {
    const view = await openManager(harness);
    const { page } = view;
    await answer(view, "(popupMenu)", { value: "open-new-tab" });
    await answer(view, "open_link_in_new_tab", { error: "Could not open a new tab" });
    await page.click('[data-bookmark-id="bm-news"] .bookmark-row', { button: "right" });
    await page.waitForFunction(() => document.querySelector(".toast")?.textContent === "Could not open a new tab");
    const menu = (await argsOf(view, "(popupMenu)"))[0];
    assertEqual(menu.items.map((item) => item.label), ["Open Link in New Tab", "Open Link in New Window", "Edit"], "bookmark menu");
    assertEqual(await argsOf(view, "open_link_in_new_tab"), [{ url: "https://news.example.com/" }], "opened link");

    await answer(view, "(popupMenu)", { value: "new-bookmark" });
    await page.click('[data-bookmark-id="folder-work"] .folder-row', { button: "right" });
    await page.waitForSelector("text=New bookmark in Work");
    assertEqual((await argsOf(view, "(popupMenu)"))[1].items.map((item) => item.label), ["New Bookmark", "New Folder", "Rename", "Delete Folder"], "folder menu");
    await view.checkClean();
  },
};
