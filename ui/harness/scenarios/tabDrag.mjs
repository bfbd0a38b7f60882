import { assert, assertEqual } from "../harness.mjs";
import { argsOf, clearCalls } from "../windowPage.mjs";
import { openWindow, sampleStorage } from "./window.mjs";

const row = (name) => `[role="treeitem"][aria-label="${name}"]`;
const pinnedButton = (name) => `[aria-label="Pinned tab: ${name}"]`;

async function boxOf(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  assert(box, `no box for ${selector}`);
  return box;
}

/** A point inside an element, as fractions of its width and height. */
async function pointIn(page, selector, fx = 0.5, fy = 0.5) {
  const box = await boxOf(page, selector);
  return { x: box.x + box.width * fx, y: box.y + box.height * fy };
}

/** Presses on `from`, moves past the activation distance, then to each point in turn. */
async function dragThrough(page, from, points, { drop = true, pause = 60 } = {}) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 8, from.y + 8, { steps: 3 });
  for (const point of points) {
    await page.mouse.move(point.x, point.y, { steps: 8 });
    await page.waitForTimeout(pause);
  }
  if (drop) await page.mouse.up();
}

/** Starts a keyboard drag of the focused row and waits until the drag is under way. */
async function pickUpWithSpace(page) {
  await page.keyboard.press("Space");
  await page.waitForSelector('[role="tree"].is-dragging');
}

const stored = (page, key) => page.evaluate((name) => JSON.parse(localStorage.getItem(name) ?? "null"), key);
const dragCalls = (view) => argsOf(view, "set_tab_dragging");
const ended = (cancelled) => ({ dragging: false, tabId: null, targetTabId: null, cancelled });

export const scenarios = {
  async "a press that moves less than 5 px is a click that selects the tab"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await clearCalls(view);
    const start = await pointIn(page, row("New Tab"));
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 3, start.y + 1, { steps: 3 });
    await page.mouse.up();
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "select_tab"));
    assertEqual(await argsOf(view, "select_tab"), [{ tabId: "tab-4" }], "selected tab");
    assertEqual(await dragCalls(view), [], "drag calls");
    await view.checkClean();
  },

  async "dropping tabs on the pinned row pins them where they land, or last on its empty end"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await clearCalls(view);
    await dragThrough(page, await pointIn(page, row("Mail")), [await pointIn(page, pinnedButton("Morning news"), 0.2, 0.5)]);
    await page.waitForSelector(pinnedButton("Mail"));
    assertEqual(await stored(page, "browser.pinnedTabs"), ["tab-3", "tab-1"], "pinned before the hovered button");
    assertEqual(await dragCalls(view), [{ dragging: true, tabId: "tab-3", targetTabId: "tab-2", dragType: "tab" }, ended(true)], "drag calls");
    assert(!(await page.$(row("Mail"))), "a pinned tab is still drawn in the tree");

    const rowEnd = await boxOf(page, ".pinned-tabs-row");
    await dragThrough(page, await pointIn(page, row("New Tab")), [{ x: rowEnd.x + rowEnd.width - 10, y: rowEnd.y + rowEnd.height / 2 }]);
    await page.waitForSelector(pinnedButton("New Tab"));
    assertEqual(await stored(page, "browser.pinnedTabs"), ["tab-3", "tab-1", "tab-4"], "pinned last on the row's end");
    await view.checkClean();
  },

  async "a pinned tab dragged into the tree is unpinned and placed by the drop zone"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await clearCalls(view);
    await dragThrough(page, await pointIn(page, pinnedButton("Morning news")), [await pointIn(page, row("Private shopping"), 0.5, 0.9)]);
    await page.waitForSelector(row("Morning news"));
    assertEqual(await stored(page, "browser.pinnedTabs"), [], "pinned list");
    const tree = await stored(page, "browser.tabTree");
    assertEqual(tree.slice(2).map((node) => node.id), ["tab-4", "tab-5", "tab-1"], "root after the drop");
    assertEqual(await argsOf(view, "reorder_tabs"), [{ tabIds: ["tab-2", "tab-3", "tab-6", "tab-4", "tab-5", "tab-1"] }], "order sent");
    await view.checkClean();
  },

  async "holding a tab inside a collapsed folder for 600 ms opens it; leaving earlier does not"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    const folder = row("Folder Read later");
    const middle = await pointIn(page, folder);
    const away = await pointIn(page, row("Private shopping"));
    await dragThrough(page, await pointIn(page, row("New Tab")), [middle], { drop: false, pause: 300 });
    await page.mouse.move(away.x, away.y, { steps: 4 });
    await page.waitForTimeout(500);
    assertEqual(await page.getAttribute(folder, "aria-expanded"), "false", "opened although the pointer left early");
    await page.mouse.move(middle.x, middle.y, { steps: 4 });
    await page.waitForTimeout(800);
    assertEqual(await page.getAttribute(folder, "aria-expanded"), "true", "not opened after 600 ms");
    await page.mouse.up();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("browser.tabTree"))[1].children.length === 2);
    const tree = await stored(page, "browser.tabTree");
    assertEqual(tree[1].children.map((node) => node.id), ["tab-6", "tab-4"], "dropped inside the folder, last");
    await view.checkClean();
  },

  async "a tab dropped on a new folder's \"Drop tabs here\" goes into the folder"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    await page.click('button[aria-label="Create tab folder"]');
    await page.keyboard.press("Enter");
    const hint = await pointIn(page, ".tab-folder-hint");
    await clearCalls(view);
    await dragThrough(page, await pointIn(page, row("New Tab")), [hint], { pause: 120 });
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "reorder_tabs"));
    const tree = await stored(page, "browser.tabTree");
    assertEqual([tree[0].title, tree[0].children.map((node) => node.id)], ["New Folder", ["tab-4"]], "the new folder after the drop");
    await view.checkClean();
  },

  async "over the page area a folder's card turns invalid and a tab's card goes away; neither drop changes anything (screenshots)"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    const treeBefore = await stored(page, "browser.tabTree");
    const pageArea = await pointIn(page, ".webview-slot", 0.5, 0.5);
    await clearCalls(view);
    await dragThrough(page, await pointIn(page, row("Folder Work"), 0.6, 0.5), [pageArea], { drop: false });
    await page.waitForSelector(".tab-drag-morph.invalid");
    await view.screenshot("tab-drag-folder-over-page");
    await page.mouse.up();
    assertEqual(await dragCalls(view), [{ dragging: true, tabId: null, targetTabId: "tab-2", dragType: "folder" }, ended(true)], "folder drag calls");

    await clearCalls(view);
    await dragThrough(page, await pointIn(page, row("Mail")), [pageArea], { drop: false });
    assert(!(await page.$(".tab-drag-morph")), "a card is shown for a tab over the page");
    await page.mouse.up();
    assertEqual((await dragCalls(view)).at(-1), ended(false), "a tab dropped on the page");
    assertEqual(await stored(page, "browser.tabTree"), treeBefore, "tree");
    assertEqual(await stored(page, "browser.pinnedTabs"), ["tab-1"], "pinned list");
    await view.checkClean();
  },

  async "a folder dropped on the pinned row changes nothing"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    const treeBefore = await stored(page, "browser.tabTree");
    await clearCalls(view);
    await dragThrough(page, await pointIn(page, row("Folder Work"), 0.6, 0.5), [await pointIn(page, ".pinned-tabs-row", 0.8, 0.5)]);
    assertEqual((await dragCalls(view)).at(-1), ended(true), "end of the drag");
    assertEqual(await stored(page, "browser.tabTree"), treeBefore, "tree");
    assertEqual(await stored(page, "browser.pinnedTabs"), ["tab-1"], "pinned list");
    await view.checkClean();
  },

  async "in a strip above the page, rows are placed along x (screenshots)"(harness) {
    const storage = { ...sampleStorage, "browser.tabPosition": "top", "browser.pinnedTabs": "[]" };
    const view = await openWindow(harness, { storage, viewport: { width: 1600, height: 800 } });
    const { page } = view;
    await view.screenshot("tab-strip-top-light-wide");
    await clearCalls(view);
    await dragThrough(page, await pointIn(page, row("New Tab")), [await pointIn(page, row("Morning news"), 0.1, 0.5)]);
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "reorder_tabs"));
    const tree = await stored(page, "browser.tabTree");
    assertEqual(tree.slice(2).map((node) => node.id), ["tab-4", "tab-1", "tab-5"], "root after dropping before a row");
    await view.checkClean();
  },

  async "Escape ends a keyboard drag without a change; Space picks up and drops"(harness) {
    const view = await openWindow(harness);
    const { page } = view;
    const treeBefore = await stored(page, "browser.tabTree");
    await page.focus(row("New Tab"));
    await clearCalls(view);
    await pickUpWithSpace(page);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Escape");
    await page.waitForTimeout(100);
    assertEqual(await dragCalls(view), [{ dragging: true, tabId: "tab-4", targetTabId: "tab-2", dragType: "tab" }, ended(true)], "drag calls");
    assertEqual(await stored(page, "browser.tabTree"), treeBefore, "tree after Escape");

    await clearCalls(view);
    await page.focus(row("New Tab"));
    await pickUpWithSpace(page);
    // Arrow keys move the card from row to row until it shows where it would land.
    for (let step = 0; step < 4 && !(await page.$('[role="tree"] [class*="drop-"]')); step += 1) {
      await page.keyboard.press("ArrowUp");
      await page.waitForTimeout(120);
    }
    await page.keyboard.press("Space");
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "reorder_tabs"));
    const moved = await stored(page, "browser.tabTree");
    assert(JSON.stringify(moved) !== JSON.stringify(treeBefore), "a keyboard drop moved nothing");
    const [order] = await argsOf(view, "reorder_tabs");
    assertEqual([...order.tabIds].sort(), ["tab-1", "tab-2", "tab-3", "tab-4", "tab-5", "tab-6"], "every tab once in the order sent");
    assertEqual((await dragCalls(view)).at(-1), ended(true), "end of the keyboard drag");

    await page.focus(row("New Tab"));
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "select_tab"));
    assertEqual((await argsOf(view, "select_tab")).at(-1), { tabId: "tab-4" }, "Enter selects the focused row");
    await view.checkClean();
  },
};
