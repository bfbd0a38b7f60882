import { assert, assertEqual } from "../harness.mjs";

const rows = [
  { url: "https://news.example.com/today", title: "Today's news", source: "Bookmark" },
  { url: "https://docs.example.org/guide/getting-started", title: "Getting started guide", source: "Bookmark" },
  { url: "https://example.net/a/very/long/address/that/should/be/cut/with/an/ellipsis/when/it/does/not/fit", title: "A page with a title long enough to be cut off at the end of the row", source: "History" },
  { url: "https://shop.example.com/", title: "https://shop.example.com/", source: "History" },
];

const popupPath = (state) =>
  `/index.html?page=address-suggestions&owner=main&initial=${encodeURIComponent(JSON.stringify(state))}`;

async function optionStates(page) {
  return page.$$eval('[role="option"]', (options) =>
    options.map((option) => ({ text: option.querySelector("strong")?.textContent, className: option.className, selected: option.getAttribute("aria-selected") })),
  );
}

export const scenarios = {
  async "shows its initial rows, follows events and reports clicks"(harness) {
    const view = await harness.openPage(popupPath({ rows, selectedIndex: 1 }), {
      backend: { windowLabel: "address-suggestions-main" },
      viewport: { width: 560, height: 320 },
    });
    const { page } = view;
    const initial = await optionStates(page);
    assertEqual(initial.map((o) => o.text), rows.map((r) => r.title), "row titles");
    assertEqual(initial.map((o) => o.selected), ["false", "true", "false", "false"], "selection");
    assertEqual(initial[1].className, "address-suggestion is-active", "active row class");

    const background = await page.evaluate(() => [getComputedStyle(document.documentElement).backgroundColor, getComputedStyle(document.body).backgroundColor]);
    assertEqual(background, ["rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)"], "document background");

    await page.waitForFunction(() => window.__zeloTest.listenerCount("browser://address-suggestions") === 1);
    await view.emit("browser://address-suggestions", { rows: rows.slice(0, 2), selectedIndex: 0 });
    const updated = await optionStates(page);
    assertEqual(updated.map((o) => o.selected), ["true", "false"], "selection after the event");

    await view.emit("browser://address-suggestions", { rows, selectedIndex: 2 });
    await page.click("text=Getting started guide");
    const calls = await view.calls();
    assertEqual(calls, [{ command: "select_address_suggestion", args: { url: rows[1].url } }], "recorded calls");
    await view.checkClean();
  },

  async "ignores a failed selection"(harness) {
    const view = await harness.openPage(popupPath({ rows, selectedIndex: 0 }), {
      backend: { windowLabel: "address-suggestions-main", answers: { select_address_suggestion: { error: "No active tab is available" } } },
      viewport: { width: 560, height: 320 },
    });
    await view.page.click("text=Today's news");
    await view.page.waitForFunction(() => window.__zeloTest.calls.length === 1);
    assertEqual(await view.page.$$eval('[role="option"]', (o) => o.length), 4, "rows after a failed selection");
    await view.checkClean();
  },

  async "starts empty without an initial state"(harness) {
    const view = await harness.openPage("/index.html?page=address-suggestions&owner=main", {
      backend: { windowLabel: "address-suggestions-main" },
      viewport: { width: 560, height: 320 },
    });
    assertEqual(await view.page.$$eval('[role="option"]', (o) => o.length), 0, "rows");
    assert(await view.page.$('[role="listbox"][aria-label="Bookmarks and history suggestions"]'), "the list box is missing");
    await view.checkClean();
  },

  async "keeps the light palette whatever the platform prefers (screenshots)"(harness) {
    const colours = [];
    for (const colorScheme of ["light", "dark"]) {
      const view = await harness.openPage(popupPath({ rows, selectedIndex: 1 }), {
        backend: { windowLabel: "address-suggestions-main" },
        viewport: { width: 560, height: 260 },
        colorScheme,
      });
      colours.push(await view.page.$eval(".address-popup", (list) => getComputedStyle(list).backgroundColor));
      await view.screenshot(`address-suggestions-${colorScheme}`);
      // The dark tokens, as a window with the dark theme would show them.
      if (colorScheme === "dark") {
        await view.page.evaluate(() => (document.documentElement.dataset.theme = "dark"));
        await view.screenshot("address-suggestions-dark-tokens");
      }
      await view.checkClean();
    }
    assertEqual(colours[1], colours[0], "popup background under a dark platform preference");
  },
};
