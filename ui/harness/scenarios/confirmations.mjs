// The questions the window asks before it deletes anything: the exact sentence, nothing called
// when the person declines, the command when they accept.
import { assertEqual } from "../harness.mjs";
import { snapshot, tab, websiteTabs } from "../fixtures/windowData.mjs";
import { answer, argsOf, clearCalls, openWindow } from "../windowPage.mjs";

const cases = [
  {
    name: "clearing history from the native menu",
    question: "Clear all browsing history? Bookmarks will stay.",
    command: "clear_history",
    ask: (view) => view.emit("browser://clear-history-request", null),
  },
  {
    name: "clearing browsing data in Settings",
    question: "Clear all website data and browsing history? Bookmarks will stay.",
    command: "clear_browsing_data",
    async prepare(view) {
      // Settings opens in a new tab.
      await answer(view, "create_tab", { value: snapshot([...websiteTabs, tab("tab-9", "", "")], "tab-9") });
      await view.page.click('button[aria-label="Settings"]');
      await view.page.waitForSelector("section.settings-page");
    },
    ask: (view) => view.page.click('section.settings-page button:has-text("Clear data")'),
  },
  {
    name: "deleting a bookmark folder",
    question: "Delete “Work” and everything inside it?",
    command: "save_bookmarks",
    async ask(view) {
      await view.page.hover('[data-bookmark-id="folder-work"] .folder-row');
      await view.page.click('button[aria-label="Delete Work"]');
    },
  },
];

export const scenarios = {
  async "every confirmation asks its question; declined it calls nothing, accepted it runs"(harness) {
    for (const { name, question, command, prepare, ask } of cases) {
      const view = await openWindow(harness, { storage: { "browser.tabPosition": "top" } });
      const { page } = view;
      if (prepare) await prepare(view);
      for (const accept of [false, true]) {
        const asked = [];
        page.once("dialog", (dialog) => {
          asked.push(dialog.message());
          void (accept ? dialog.accept() : dialog.dismiss());
        });
        await clearCalls(view);
        await ask(view);
        if (accept) await page.waitForFunction((wanted) => window.__zeloTest.calls.some((call) => call.command === wanted), command);
        else await page.waitForTimeout(150);
        assertEqual(asked, [question], `${name}: the question`);
        assertEqual((await argsOf(view, command)).length, accept ? 1 : 0, `${name}: calls of ${command} when ${accept ? "accepted" : "declined"}`);
      }
      await view.checkClean();
    }
  },
};
