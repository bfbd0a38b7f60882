// What a person sees of the tab list and the bookmarks panel: room for names, split rows in a
// strip, the active tab kept in view. Each case leaves screenshots to look at.
import { assert, assertEqual } from "../harness.mjs";
import { snapshot, tab } from "../fixtures/windowData.mjs";
import { openWindow, sampleStorage, sampleTabs } from "./window.mjs";

const split = { firstTabId: "tab-2", secondTabId: "tab-3", orientation: "horizontal", firstPanePercent: 50 };

/** The boxes of an element and of its text box, and whether the text is cut. */
const measure = (page, selector) =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, right: box.right, width: box.width, cut: element.scrollWidth > element.clientWidth };
  });

export const scenarios = {
  async "tabs on top, at the bottom and at the side, with and without a split: split tabs share their row, names use the row (screenshots)"(harness) {
    for (const position of ["top", "bottom", "left"]) {
      for (const withSplit of [false, true]) {
        const view = await openWindow(harness, {
          storage: { ...sampleStorage, "browser.tabPosition": position },
          answers: { get_split_tabs: { value: withSplit ? split : null } },
          viewport: { width: 1280, height: 800 },
        });
        const { page } = view;
        await page.mouse.move(640, 700);
        await page.waitForTimeout(60);
        const name = `layout-tabs-${position}-${withSplit ? "split" : "plain"}`;
        await view.screenshot(name);
        if (withSplit) {
          const halves = await page.$$eval(".tab-split-row .tab-row", (rows) => rows.map((row) => Math.round(row.getBoundingClientRect().width)));
          assertEqual(halves.length, 2, `${name}: split tab rows`);
          const least = position === "left" ? 150 : 140;
          assert(halves.every((width) => width >= least), `${name}: split tabs squeezed to ${halves.join(" and ")} px`);
          const active = await measure(page, ".tab-split-row .tab-row.selected .tab-title");
          assert(active.width >= 60, `${name}: the active split tab's name has ${active.width} px`);
        }
        // A row that is neither selected nor hovered gives its name the room up to its end.
        const row = await measure(page, '.tab-row[data-tab-id="tab-4"]');
        const title = await measure(page, '.tab-row[data-tab-id="tab-4"] .tab-title');
        assert(row.right - title.right <= 6, `${name}: the name of an idle row ends ${Math.round(row.right - title.right)} px before the row`);
        await view.checkClean();
      }
    }
  },

  async "a strip or a column of many tabs scrolls the active tab into view, clear of the strip's buttons (screenshots)"(harness) {
    const many = Array.from({ length: 24 }, (_, index) => ({ id: `tab-${index + 1}`, url: `https://site${index + 1}.example/`, title: `Site number ${index + 1}` }));
    const edges = (page, selector) =>
      page.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
      });
    for (const position of ["top", "bottom", "left"]) {
      const view = await openWindow(harness, {
        storage: { "browser.tabPosition": position },
        tabs: { tabs: many, activeTabId: "tab-1" },
        viewport: { width: 1280, height: 800 },
      });
      const { page } = view;
      const inView = async (tabId) => {
        const row = await edges(page, `.tab-row[data-tab-id="${tabId}"]`);
        if (position === "left") {
          const list = await edges(page, ".tab-list.vertical");
          return row.top >= list.top - 1 && row.bottom <= list.bottom + 1;
        }
        const list = await edges(page, ".tab-list.horizontal");
        const buttons = await edges(page, ".detached-tab-strip .tab-manager-toolbar");
        return row.left >= list.left - 1 && row.right <= list.right + 1 && row.right <= buttons.left;
      };
      for (const activeTabId of ["tab-24", "tab-12", "tab-1"]) {
        await view.emit("browser://tabs-changed", snapshot(many.map((entry) => tab(entry.id, entry.url, entry.title)), activeTabId));
        await page.waitForSelector(`.tab-row.selected[data-tab-id="${activeTabId}"]`);
        await page.waitForTimeout(60);
        assert(await inView(activeTabId), `tabs ${position}: ${activeTabId} is not in view`);
        if (activeTabId === "tab-24") await view.screenshot(`layout-strip-${position}-last-active`);
      }
      await view.checkClean();
    }
  },

  async "the bookmarks panel at the default sidebar width shows folder names and addresses whole (screenshots)"(harness) {
    const tree = [
      { type: "folder", id: "f-reading", title: "Reading list", children: [] },
      { type: "bookmark", id: "bm-long", title: "Guide", url: "https://docs.example.org/guide", description: "" },
    ];
    const view = await openWindow(harness, { answers: { load_bookmarks: { value: tree } }, viewport: { width: 1280, height: 800 } });
    const { page } = view;
    await page.click('[role="radio"]:has-text("Bookmarks")');
    await page.waitForSelector('[data-bookmark-id="f-reading"]');
    await page.mouse.move(900, 700);
    await page.waitForTimeout(60);
    assertEqual(await page.$eval(".sidebar", (element) => Math.round(element.getBoundingClientRect().width)), 240, "sidebar width");
    await view.screenshot("layout-bookmarks-default-width");
    const folder = await measure(page, '[data-bookmark-id="f-reading"] .folder-title');
    assert(!folder.cut, `the folder name is cut at ${Math.round(folder.width)} px`);
    const address = await measure(page, '[data-bookmark-id="bm-long"] .bookmark-row-copy span');
    assert(!address.cut && address.width >= 160, `the address has ${Math.round(address.width)} px${address.cut ? " and is cut" : ""}`);
    // Hovering a row shows its actions.
    await page.hover('[data-bookmark-id="bm-long"] .bookmark-row');
    assert(await page.isVisible('button[aria-label="Edit Guide"]'), "no Edit button on hover");
    await view.screenshot("layout-bookmarks-default-width-hover");
    await view.checkClean();
  },
};
