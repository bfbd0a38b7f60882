// What the suggestions benchmarks type into: 10,000 history entries and 10,000 bookmarks, the
// suggestions builder as a page runs it on its own, and a plain list that shows the rows.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import ts from "typescript";
import { uiRoot } from "../harness/harness.mjs";

export const words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet"];

export function data() {
  const bookmarks = Array.from({ length: 100 }, (_, folder) => ({
    type: "folder",
    id: `folder-${folder}`,
    title: `Folder ${words[folder % 10]} ${folder}`,
    children: Array.from({ length: 100 }, (_, index) => {
      const n = folder * 100 + index;
      return { type: "bookmark", id: `bm-${n}`, title: `Bookmark ${words[n % 10]} ${n}`, url: `https://site${n}.example/${words[(n * 7) % 10]}`, description: "" };
    }),
  }));
  const history = Array.from({ length: 10_000 }, (_, n) => ({
    id: String(10_000 - n),
    url: `https://history${n}.example/${words[(n * 3) % 10]}/page`,
    title: `Visited ${words[(n * 3) % 10]} page ${n}`,
    visitedAt: 1_800_000_000 - n,
  }));
  return { bookmarks, history };
}

/** The builder as the page's engine runs it: its TypeScript source, transpiled to a script. */
export function builderSource() {
  const source = readFileSync(join(uiRoot, "src/suggestions/suggestions.ts"), "utf8");
  const output = ts.transpileModule(source, { compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.None } }).outputText;
  return `(() => { const exports = {}; ${output}; window.__benchBuild = exports.buildAddressSuggestions; })()`;
}

/** `listRows(list, rows)` as a page script: the rows' texts as the items of a plain list. */
export const listRowsSource = `const listRows = (list, rows) => list.replaceChildren(...rows.map((row) => {
  const item = document.createElement("li");
  item.textContent = (row.title ?? "") + " " + (row.url ?? "");
  return item;
}));`;

/**
 * An init script to run after the fake back end's: the UI sends its rows to the back end's popup,
 * a view of its own over the website, and here a plain list over the UI page stands in for it and
 * draws them with `listRows`. `window.__benchPopupShows` counts the rows shown.
 */
export const popupStandInSource = `(() => {
  ${listRowsSource}
  const shell = window.__ZELO_SHELL__;
  const invoke = shell.invoke;
  let list = null;
  shell.invoke = (command, args) => {
    if (command === "control_address_suggestions_popover") {
      if (list === null) {
        list = document.createElement("ul");
        list.style.cssText = "position: fixed; top: 48px; left: 320px; margin: 0; background: white; z-index: 10";
        document.body.append(list);
      }
      listRows(list, args.action === "show" ? args.rows : []);
      if (args.action === "show") window.__benchPopupShows = (window.__benchPopupShows ?? 0) + 1;
    }
    return invoke.call(shell, command, args);
  };
})();`;
