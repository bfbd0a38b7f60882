import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { assert, distRoot } from "../harness.mjs";

export const scenarios = {
  async "the build holds one page, one script bundle and one stylesheet"() {
    const top = readdirSync(distRoot).sort();
    assert(JSON.stringify(top) === JSON.stringify(["assets", "index.html"]), `dist holds ${top.join(", ")}`);
    const assets = readdirSync(join(distRoot, "assets")).sort();
    assert(assets.length === 2, `dist/assets holds ${assets.join(", ")}`);
    const script = assets.find((name) => /^index-[\w-]{8}\.js$/.test(name));
    const style = assets.find((name) => /^index-[\w-]{8}\.css$/.test(name));
    assert(script && style, `unexpected bundle names: ${assets.join(", ")}`);
    const html = readFileSync(join(distRoot, "index.html"), "utf8");
    assert(html.includes(`<script type="module" crossorigin src="/assets/${script}"></script>`), "the page does not load the script bundle");
    assert(html.includes(`<link rel="stylesheet" crossorigin href="/assets/${style}">`), "the page does not load the stylesheet");
    assert(html.includes("<title>Zelo</title>") && html.includes('<div id="root"></div>'), "title or root element missing");
    assert(!/<script(?![^>]*\bsrc=)/.test(html) && !/<style|style=/.test(html), "the page has an inline script or style");
  },
};
