import { assert, assertEqual } from "../harness.mjs";
import { windowAnswers } from "../fixtures/windowData.mjs";

// A window with folders, a pinned tab, a private tab and a split, in the fake back end.
export const sampleTabs = {
  tabs: [
    { id: "tab-1", url: "https://news.example.org/", title: "Morning news" },
    { id: "tab-2", url: "https://docs.example.org/guide", title: "Guide — getting started" },
    { id: "tab-3", url: "https://mail.example.org/", title: "Inbox (3)" },
    { id: "tab-4", url: "", title: "" },
    { id: "tab-5", url: "https://shop.example.org/", title: "Private shopping", private: true },
    { id: "tab-6", url: "https://loading.example.org/", title: "Still loading", loading: true },
  ],
  activeTabId: "tab-2",
};

export const sampleStorage = {
  "browser.tabTree": JSON.stringify([
    { id: "f-work", type: "folder", title: "Work", collapsed: false, children: [{ id: "tab-2", type: "tab" }, { id: "tab-3", type: "tab" }] },
    { id: "f-later", type: "folder", title: "Read later", collapsed: true, children: [{ id: "tab-6", type: "tab" }] },
    { id: "tab-1", type: "tab" },
    { id: "tab-4", type: "tab" },
    { id: "tab-5", type: "tab" },
  ]),
  "browser.pinnedTabs": JSON.stringify(["tab-1"]),
  "browser.tabNames": JSON.stringify({ "tab-3": "Mail" }),
};

/** The window's start-up answers, with the tab commands left to the fake's tab list. */
export function tabListAnswers(overrides = {}) {
  const { get_browser_state: _answeredByTheTabList, ...answers } = windowAnswers();
  return { ...answers, ...overrides };
}

export async function openWindow(harness, { storage = sampleStorage, tabs = sampleTabs, answers = {}, viewport, colorScheme, windowLabel } = {}) {
  const backend = { tabs, answers: tabListAnswers(answers), ...(windowLabel ? { windowLabel } : {}) };
  const view = await harness.openPage("/", { backend, viewport, colorScheme, storage });
  await view.page.waitForSelector('[role="tree"][aria-label="Open tabs"] [role="treeitem"]');
  return view;
}

export const scenarios = {
  async "shows the window in both themes at a narrow and a wide size (screenshots)"(harness) {
    for (const colorScheme of ["light", "dark"]) {
      for (const [size, viewport] of [["narrow", { width: 800, height: 620 }], ["wide", { width: 1400, height: 860 }]]) {
        const view = await openWindow(harness, { colorScheme, viewport });
        assertEqual(await view.page.evaluate(() => document.documentElement.dataset.theme), colorScheme, "theme");
        await view.screenshot(`window-${colorScheme}-${size}`);
        await view.checkClean();
        const strip = await openWindow(harness, { colorScheme, viewport, storage: { ...sampleStorage, "browser.tabPosition": "bottom" } });
        await strip.screenshot(`window-tab-strip-bottom-${colorScheme}-${size}`);
        await strip.checkClean();
      }
    }
  },
};
