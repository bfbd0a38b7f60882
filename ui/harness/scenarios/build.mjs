import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { assert, distRoot } from "../harness.mjs";

export const scenarios = {
  async "the build holds one page, one entry script, its chunks and one stylesheet"() {
    const top = readdirSync(distRoot).sort();
    assert(JSON.stringify(top) === JSON.stringify(["assets", "index.html"]), `dist holds ${top.join(", ")}`);
    const assets = readdirSync(join(distRoot, "assets")).sort();
    const scripts = assets.filter((name) => name.endsWith(".js"));
    const entries = assets.filter((name) => /^index-[\w-]{8}\.js$/.test(name));
    const styles = assets.filter((name) => /^index-[\w-]{8}\.css$/.test(name));
    assert(entries.length === 1 && styles.length === 1, `unexpected bundle names: ${assets.join(", ")}`);
    assert(scripts.length + styles.length === assets.length, `dist/assets holds more than scripts and one stylesheet: ${assets.join(", ")}`);
    const [script] = entries;
    const [style] = styles;
    const html = readFileSync(join(distRoot, "index.html"), "utf8");
    assert(html.includes(`<script type="module" crossorigin src="/assets/${script}"></script>`), "the page does not load the entry script");
    assert(html.includes(`<link rel="stylesheet" crossorigin href="/assets/${style}">`), "the page does not load the stylesheet");
    assert(html.includes("<title>Zelo</title>") && html.includes('<div id="root"></div>'), "title or root element missing");
    assert(!/<script(?![^>]*\bsrc=)/.test(html) && !/<style|style=/.test(html), "the page has an inline script or style");
    // The pages' code comes in chunks, and every chunk a script names is in the build.
    for (const chunk of ["BrowserWindowUi", "AddressSuggestionsPage", "SettingsPage", "HistoryPage", "BookmarksManager"]) {
      assert(scripts.some((name) => name.startsWith(`${chunk}-`)), `no chunk for ${chunk}: ${scripts.join(", ")}`);
    }
    for (const name of scripts) {
      const source = readFileSync(join(distRoot, "assets", name), "utf8");
      for (const [, named] of source.matchAll(/["'](?:\.\/|\/assets\/|assets\/)([\w-]+\.js)["']/g)) {
        assert(scripts.includes(named), `${name} names ${named}, which the build does not hold`);
      }
    }
  },
};
