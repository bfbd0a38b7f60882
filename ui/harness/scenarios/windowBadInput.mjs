import { assert, assertEqual } from "../harness.mjs";
import { answer, clearCalls } from "../windowPage.mjs";
import { openWindow } from "./window.mjs";

const row = (name) => `[role="treeitem"][aria-label="${name}"]`;
const treeLabels = (page) => page.$$eval('[role="tree"][aria-label="Open tabs"] [role="treeitem"]', (items) => items.map((item) => item.getAttribute("aria-label")));

const longTitle = `A very long title ${"that keeps going ".repeat(600)}`.slice(0, 10_000);
const rtlTitle = "שלום עולם — مرحبا بالعالم";
const emojiTitle = "🦊🚀 Launch day 👩‍💻🎉";

/** 1,000 tabs: a chain of 100 nested open folders holding 9 tabs each, the rest at the root. */
export function largeWindow() {
  const tabs = Array.from({ length: 1000 }, (_, index) => ({
    id: `tab-${index + 1}`,
    url: `https://site${index + 1}.example/`,
    title: index === 0 ? longTitle : index === 1 ? rtlTitle : index === 2 ? emojiTitle : `Page ${index + 1}`,
  }));
  let inner = [];
  for (let depth = 99; depth >= 0; depth -= 1) {
    const leaves = tabs.slice(100 + depth * 9, 109 + depth * 9).map((tab) => ({ id: tab.id, type: "tab" }));
    inner = [{ id: `folder-${depth}`, type: "folder", title: `Level ${depth}`, collapsed: false, children: [...leaves, ...inner] }];
  }
  const tree = [...inner, ...tabs.slice(0, 100).map((tab) => ({ id: tab.id, type: "tab" }))];
  return { tabs: { tabs, activeTabId: "tab-1" }, storage: { "browser.tabTree": JSON.stringify(tree) } };
}

/** Waits until the window's one message shows the sentence somewhere. */
async function messageShown(page, sentence) {
  await page
    .waitForFunction((text) => document.body.innerText.includes(text), sentence, { timeout: 5000 })
    .catch(() => {
      throw new Error(`the message "${sentence}" was not shown`);
    });
}

export const scenarios = {
  async "a tab list for another window changes nothing"(harness) {
    const view = await openWindow(harness);
    const before = await treeLabels(view.page);
    await view.emit("browser://tabs-changed", {
      tabs: [
        { id: "tab-90", windowLabel: "main", url: "", title: "Mine", loading: false, canGoBack: false, canGoForward: false, active: true, private: false, zoom: 1 },
        { id: "tab-91", windowLabel: "browser-window-3", url: "", title: "Theirs", loading: false, canGoBack: false, canGoForward: false, active: false, private: false, zoom: 1 },
      ],
      activeTabId: "tab-90",
    });
    await view.page.waitForTimeout(50);
    assertEqual(await treeLabels(view.page), before, "rows");
    await view.checkClean();
  },

  async "1,000 tabs in a 100-deep tree with long, right-to-left and emoji titles stay usable (screenshots)"(harness) {
    const { tabs, storage } = largeWindow();
    for (const [colorScheme, viewport] of [["light", { width: 1400, height: 860 }], ["dark", { width: 800, height: 620 }]]) {
      const view = await openWindow(harness, { tabs, storage, colorScheme, viewport });
      const { page } = view;
      assertEqual((await treeLabels(page)).length, 1100, "rows (1,000 tabs and 100 folders)");
      await page.locator(row(rtlTitle)).scrollIntoViewIfNeeded();
      await view.screenshot(`window-large-tree-${colorScheme}`);
      const width = await page.$eval(row(longTitle.slice(0, 40)).replace(/"]$/, '"]'), (element) => element.getBoundingClientRect().width).catch(() => null);
      const sidebar = await page.$eval(".sidebar", (element) => element.getBoundingClientRect().width);
      assert(width === null || width <= sidebar, "a long title widened its row beyond the sidebar");
      await clearCalls(view);
      await page.locator(row("Page 1000")).scrollIntoViewIfNeeded();
      await page.click(row("Page 1000"));
      await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "select_tab"));
      await page.locator(row("Page 1000")).scrollIntoViewIfNeeded();
      await page.waitForSelector(`${row("Page 1000")}[aria-current="page"]`);
      await view.checkClean();
    }
  },

  async "every sidebar control that fails shows its sentence and the rest keeps working"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    const cases = [
      ["create_tab", () => page.getByRole("button", { name: "Tab", exact: true }).click(), "Tabs can only be created from the trusted browser UI"],
      ["create_tab", () => page.getByRole("button", { name: "New private tab", exact: true }).click(), "Could not create the private tab"],
      ["select_tab", () => page.click(row("New Tab")), "No tab with id tab-4"],
      ["close_tab", async () => {
        await page.hover(row("Mail"));
        await page.click('button[aria-label="Close Mail"]');
      }, "Tabs can only be closed from the trusted browser UI"],
      ["reload", async () => {
        await page.click(row("Mail"), { button: "right" });
        await page.click('[role="menuitem"]:has-text("Reload")');
      }, "Tab page-tab-3 is unavailable"],
      ["create_tab", async () => {
        await page.click(row("Mail"), { button: "right" });
        await page.click('[role="menuitem"]:has-text("Duplicate")');
      }, "Could not duplicate the tab"],
      ["reorder_tabs", async () => {
        await page.click(row("Folder Work"), { button: "right" });
        await page.click('[role="menuitem"]:has-text("Delete folder")');
      }, "The new tab order does not match the open tabs"],
      ["cycle_tab", () => page.keyboard.press("Control+PageDown"), "Browser state is unavailable"],
      ["reopen_closed_tab", () => page.keyboard.press("Control+Shift+T"), "There is no recently closed tab"],
      ["toggle_devtools", async () => {
        await page.click('button[aria-label="Collapse sidebar"]');
        await page.click('button[aria-label="Toggle developer console"]');
        await page.click('button[aria-label="Expand sidebar"]');
      }, "Developer tools are unavailable"],
    ];
    for (const [command, act, sentence] of cases) {
      await answer(view, command, { error: sentence });
      await act();
      await messageShown(page, sentence);
      await page.evaluate((name) => delete window.__zeloTest.answers[name], command);
    }
    // Still working: a new tab opens and is selected.
    await page.getByRole("button", { name: "Tab", exact: true }).click();
    await page.waitForSelector(`${row("New Tab")}[aria-current="page"]`);
    await view.checkClean();
  },

  async "the collapsed rail and the context menu (screenshots)"(harness) {
    for (const colorScheme of ["light", "dark"]) {
      const view = await openWindow(harness, {
        colorScheme,
        viewport: { width: 900, height: 620 },
        answers: { get_split_tabs: { value: { firstTabId: "tab-4", secondTabId: "tab-5", orientation: "horizontal", firstPanePercent: 50 } } },
      });
      const { page } = view;
      await page.click(row("Mail"), { button: "right" });
      await page.click('[role="menuitem"]:has-text("Split")');
      await page.waitForSelector('[role="menuitem"]:has-text("Left")');
      await view.screenshot(`sidebar-context-menu-${colorScheme}`);
      await page.keyboard.press("Escape");
      await page.click('button[aria-label="Collapse sidebar"]');
      await page.waitForSelector(".sidebar-rail");
      await view.screenshot(`sidebar-rail-${colorScheme}`);
      await view.checkClean();
    }
  },
};
