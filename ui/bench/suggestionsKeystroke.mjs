// Benchmark: a keystroke in the address field until its suggestions are in the page (listed by a
// stand-in for the back end's popup), with 10,000 history entries and 10,000 bookmarks, against
// the suggestions builder alone on the same data in the same page. Reports the ratio of the
// medians (1.0 would mean rendering costs nothing).
// Usage: node bench/suggestionsKeystroke.mjs   (ZELO_UI_SKIP_BUILD=1 reuses the last build)
import { buildPage, startHarness } from "../harness/harness.mjs";
import { windowAnswers } from "../harness/fixtures/windowData.mjs";
import { builderSource, data, popupStandInSource, words } from "./suggestionsData.mjs";

const rounds = 60;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

if (process.env.ZELO_UI_SKIP_BUILD !== "1") buildPage();
const harness = await startHarness();
try {
  const { bookmarks, history } = data();
  const answers = windowAnswers({ load_bookmarks: { value: bookmarks }, get_history: { value: history }, search_history: { value: history } });
  const view = await harness.openPage("/", { backend: { answers }, viewport: { width: 1280, height: 800 } });
  const { page } = view;
  await page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "search_history"));
  await page.waitForTimeout(300);
  await page.evaluate(builderSource());
  await page.evaluate(popupStandInSource);

  const result = await page.evaluate(
    ({ rounds, words, bookmarks, history }) => {
      const input = document.querySelector('input[aria-label="Search or enter address"]');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      input.focus();
      const queries = Array.from({ length: rounds }, (_, n) => `${words[n % words.length]} ${(n % 9) + 1}`);
      const keystroke = [];
      for (const query of queries) {
        const shows = window.__benchPopupShows ?? 0;
        const started = performance.now();
        setValue.call(input, query);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        // React commits a discrete input event and runs its effects before dispatch returns: the
        // rows went to the popup, whose stand-in listed them.
        if (window.__benchPopupShows !== shows + 1) throw new Error(`no suggestions for "${query}"`);
        keystroke.push(performance.now() - started);
      }
      const builder = [];
      for (const query of queries) {
        const started = performance.now();
        const rows = window.__benchBuild(query, bookmarks, history);
        builder.push(performance.now() - started);
        if (rows.length === 0) throw new Error(`the builder found nothing for "${query}"`);
      }
      return { keystroke, builder };
    },
    { rounds, words, bookmarks, history },
  );
  const keystroke = median(result.keystroke);
  const builder = median(result.builder);
  console.log(`keystroke to suggestions shown: median ${keystroke.toFixed(2)} ms over ${rounds} keystrokes`);
  console.log(`suggestions builder alone:      median ${builder.toFixed(2)} ms`);
  console.log(`ratio keystroke / builder: ${(keystroke / builder).toFixed(2)}`);
  await view.checkClean();
} finally {
  await harness.close();
}
