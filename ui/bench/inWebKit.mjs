// The front end's benchmarks in the engine the browser ships: a WebKitGTK webview
// (build/bench/ui_engine/zelo_webkit_page_runner) opening the built page with the recording fake
// back end, each against a plain page doing the same work in the same run, turn by turn:
// - first tab rows: from the document's navigation start until the rows of 50 tabs are painted,
//   vs a plain page that asks the same fake back end for the same state and lists the tabs;
// - keystroke to suggestions painted, with 10,000 history entries and 10,000 bookmarks, vs a
//   plain page running the same suggestions builder on the same data and listing its rows (the
//   rows the UI sends to the back end's popup are listed the same way, by a stand-in for it);
// "Painted" is the end of the first frame after the change (an animation frame, then a task).
// Prints medians, ranges and the ratios of the medians; nothing is asserted.
//
// Usage: xvfb-run -a dbus-run-session node bench/inWebKit.mjs [starts]
//   (ZELO_UI_SKIP_BUILD=1 reuses the last build; ZELO_WEBKIT_PAGE_RUNNER names the runner, by
//   default the one in ../build)
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { buildPage, distRoot, uiRoot } from "../harness/harness.mjs";
import { fakeBackendScript } from "../harness/fakeBackend.mjs";
import { tab, windowAnswers } from "../harness/fixtures/windowData.mjs";
import { startStaticServer } from "../harness/server.mjs";
import { builderSource, data, listRowsSource, popupStandInSource, words } from "./suggestionsData.mjs";

const runner = process.env.ZELO_WEBKIT_PAGE_RUNNER ?? join(uiRoot, "../build/bench/ui_engine/zelo_webkit_page_runner");
if (!existsSync(runner)) {
  console.log(`SKIP: ${runner} is not built`);
  process.exit(0);
}
if (!process.env.DISPLAY) {
  console.log("SKIP: no display (run under xvfb-run -a dbus-run-session)");
  process.exit(0);
}
if (process.env.ZELO_UI_SKIP_BUILD !== "1") buildPage();

const starts = Number(process.argv[2] ?? 9);
const rounds = 40;
// Keystroke runs per side: the keystrokes of one run take about the same time, but that time
// differs from run to run by as much as three quarters (40 to 75 ms on this machine), so each
// side's median needs several runs.
const typingTurns = 6;
const tabCount = 50;

const paintedSource = "const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));";

// Notes when the rows of every tab are in the document, and when that frame has been painted.
const rowWatcher = `(() => {
  const observer = new MutationObserver(() => {
    if (document.querySelectorAll('[role="treeitem"]').length < ${tabCount}) return;
    observer.disconnect();
    const rows = performance.now();
    requestAnimationFrame(() => setTimeout(() => { window.__benchRows = { rows, painted: performance.now() }; }, 0));
  });
  observer.observe(document, { childList: true, subtree: true });
})();`;

const waitForRows = `return await new Promise((resolve) => {
  const check = () => (window.__benchRows ? resolve(window.__benchRows) : setTimeout(check, 5));
  check();
});`;

const plainRows = `window.__ZELO_SHELL__.invoke("get_browser_state", {}).then((state) => {
  const list = document.createElement("ul");
  list.setAttribute("role", "tree");
  for (const each of state.tabs) {
    const row = document.createElement("li");
    row.setAttribute("role", "treeitem");
    row.textContent = each.title;
    list.append(row);
  }
  document.body.append(list);
});`;

const queries = Array.from({ length: rounds }, (_, n) => `${words[n % words.length]} ${(n % 9) + 1}`);

const uiKeystrokes = `${paintedSource}
await new Promise((resolve) => {
  const check = () => (window.__zeloTest.calls.some((call) => call.command === "search_history") ? resolve() : setTimeout(check, 10));
  check();
});
await new Promise((resolve) => setTimeout(resolve, 300));
const input = document.querySelector('input[aria-label="Search or enter address"]');
const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
input.focus();
const times = [];
for (const query of ${JSON.stringify(queries)}) {
  const shows = window.__benchPopupShows ?? 0;
  const started = performance.now();
  setValue.call(input, query);
  input.dispatchEvent(new Event("input", { bubbles: true }));
  await painted();
  times.push(performance.now() - started);
  if (window.__benchPopupShows !== shows + 1) throw new Error("no suggestions for " + query);
}
return times;`;

const plainKeystrokes = `${paintedSource}
${listRowsSource}
const bookmarks = await window.__ZELO_SHELL__.invoke("load_bookmarks", {});
const history = await window.__ZELO_SHELL__.invoke("search_history", { query: "" });
const list = document.createElement("ul");
document.body.append(list);
const times = [];
for (const query of ${JSON.stringify(queries)}) {
  const started = performance.now();
  const rows = window.__benchBuild(query, bookmarks, history);
  listRows(list, rows);
  await painted();
  times.push(performance.now() - started);
  if (rows.length === 0) throw new Error("the builder found nothing for " + query);
}
return times;`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;

const work = mkdtempSync(join(tmpdir(), "zelo-ui-webkit-"));
const plainRoot = join(work, "plain");
mkdirSync(plainRoot);
writeFileSync(join(plainRoot, "rows.js"), plainRows);
writeFileSync(join(plainRoot, "rows.html"), '<!doctype html><meta charset="utf-8"><title>Rows</title><body><script src="/rows.js"></script></body>');
writeFileSync(join(plainRoot, "builder.js"), builderSource());
writeFileSync(join(plainRoot, "suggestions.html"), '<!doctype html><meta charset="utf-8"><title>Suggestions</title><body><script src="/builder.js"></script></body>');

/** One start of the runner on `url`; the page's answer. (The servers answer from this process.) */
async function measure(url, init, body) {
  const initFile = join(work, "init.js");
  const measureFile = join(work, "measure.js");
  writeFileSync(initFile, init);
  writeFileSync(measureFile, body);
  const { stdout } = await promisify(execFile)(runner, ["1280", "800", url, initFile, measureFile], { encoding: "utf8", timeout: 120_000 });
  return JSON.parse(stdout.trim().split("\n").pop());
}

const ui = await startStaticServer(distRoot);
const plain = await startStaticServer(plainRoot);
try {
  const tabs = Array.from({ length: tabCount }, (_, n) => tab(`tab-${n + 1}`, `https://site${n + 1}.example/`, `Saved page ${n + 1}`));
  const rowsBackend = fakeBackendScript({ answers: windowAnswers({ tabs, activeTabId: "tab-1" }) });
  const uiRows = [];
  const plainRowsPainted = [];
  for (let start = 0; start < starts; start++) {
    const order = start % 2 === 0 ? ["ui", "plain"] : ["plain", "ui"];
    for (const side of order) {
      if (side === "ui") uiRows.push((await measure(`${ui.origin}/`, rowsBackend + rowWatcher, waitForRows)).painted);
      else plainRowsPainted.push((await measure(`${plain.origin}/rows.html`, rowsBackend + rowWatcher, waitForRows)).painted);
    }
  }
  console.log(`first ${tabCount} tab rows painted: UI median ${median(uiRows).toFixed(1)} ms (${range(uiRows)}), plain page ${median(plainRowsPainted).toFixed(1)} ms (${range(plainRowsPainted)}) over ${starts} starts`);
  console.log(`ratio first tab rows UI / plain: ${(median(uiRows) / median(plainRowsPainted)).toFixed(2)}`);

  const { bookmarks, history } = data();
  const typingBackend = fakeBackendScript({ answers: windowAnswers({ load_bookmarks: { value: bookmarks }, get_history: { value: history }, search_history: { value: history } }) });
  const uiTyping = [];
  const plainTyping = [];
  for (let turn = 0; turn < typingTurns; turn++) {
    const order = turn % 2 === 0 ? ["ui", "plain"] : ["plain", "ui"];
    for (const side of order) {
      if (side === "ui") uiTyping.push(...(await measure(`${ui.origin}/`, typingBackend + popupStandInSource, uiKeystrokes)));
      else plainTyping.push(...(await measure(`${plain.origin}/suggestions.html`, typingBackend, plainKeystrokes)));
    }
  }
  console.log(`keystroke to suggestions painted: UI median ${median(uiTyping).toFixed(1)} ms (${range(uiTyping)}), plain page ${median(plainTyping).toFixed(1)} ms (${range(plainTyping)}) over ${uiTyping.length} keystrokes`);
  console.log(`ratio keystroke UI / plain: ${(median(uiTyping) / median(plainTyping)).toFixed(2)}`);
} finally {
  await ui.close();
  await plain.close();
  rmSync(work, { recursive: true, force: true });
}
