// Benchmark: a browser window applying a snapshot of 1,000 tabs arranged in a 100-deep folder
// tree and rendering its sidebar, against building the same 1,100 rows as a plain list of
// elements in the same page. Prints the ratio (median of the runs); nothing is asserted.
//
// Usage: node bench/tabTreeRender.mjs [runs]   (ZELO_UI_SKIP_BUILD=1 reuses the last build)
import { existsSync } from "node:fs";
import { buildPage, chromiumPath, startHarness } from "../harness/harness.mjs";
import { largeWindow } from "../harness/scenarios/windowBadInput.mjs";
import { tabListAnswers } from "../harness/scenarios/window.mjs";

if (!existsSync(chromiumPath)) {
  console.log(`SKIP: ${chromiumPath} is not installed`);
  process.exit(0);
}
if (process.env.ZELO_UI_SKIP_BUILD !== "1") buildPage();

const runs = Number(process.argv[2] ?? 7);
const { tabs, storage } = largeWindow();
const snapshot = {
  tabs: tabs.tabs.map((tab) => ({
    windowLabel: "main", loading: false, canGoBack: false, canGoForward: false, private: false, zoom: 1, ...tab, active: tab.id === "tab-1",
  })),
  activeTabId: "tab-1",
};

/** In the page: the window applies the snapshot; then the same rows are built as plain elements. */
async function measure(payload) {
  const rowCount = () => document.querySelectorAll('[role="tree"] [role="treeitem"]').length;
  const expected = payload.tabs.length + 100;
  const applied = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (rowCount() >= expected) {
        observer.disconnect();
        resolve();
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
  });
  const start = performance.now();
  window.__zeloTest.emit("browser://tabs-changed", payload);
  await applied;
  void document.body.offsetHeight;
  const tree = performance.now() - start;

  const labels = [...document.querySelectorAll('[role="tree"] [role="treeitem"]')].map((item) => item.getAttribute("aria-label"));
  const panel = document.querySelector(".sidebar-panel");
  const baselineStart = performance.now();
  const list = document.createElement("div");
  list.className = "tab-list tab-tree vertical";
  for (const label of labels) {
    const row = document.createElement("div");
    row.className = "tab-row";
    const icon = document.createElement("span");
    icon.className = "tab-favicon";
    const title = document.createElement("span");
    title.className = "tab-title";
    title.textContent = label;
    row.append(icon, title);
    list.append(row);
  }
  panel.append(list);
  void document.body.offsetHeight;
  const plain = performance.now() - baselineStart;
  list.remove();
  return { tree, plain };
}

const harness = await startHarness();
const results = [];
try {
  for (let run = 0; run < runs; run += 1) {
    const view = await harness.openPage("/", { backend: { tabs: { tabs: [], activeTabId: "" }, answers: tabListAnswers() }, storage, viewport: { width: 1280, height: 800 } });
    await view.page.waitForFunction(() => window.__zeloTest.calls.some((call) => call.command === "get_downloads"));
    results.push(await view.page.evaluate(measure, snapshot));
    await view.page.close();
  }
} finally {
  await harness.close();
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ratios = results.map(({ tree, plain }) => tree / plain);
console.log(`runs: ${runs}`);
console.log(`apply snapshot and render the tree (median): ${median(results.map((r) => r.tree)).toFixed(1)} ms`);
console.log(`same rows as a plain list (median): ${median(results.map((r) => r.plain)).toFixed(1)} ms`);
console.log(`ratio tree / plain list (median of runs): ${median(ratios).toFixed(2)}`);
