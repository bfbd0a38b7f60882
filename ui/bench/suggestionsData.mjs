// What the suggestions benchmarks type into: 10,000 history entries and 10,000 bookmarks, and the
// suggestions builder as a page runs it on its own.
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
