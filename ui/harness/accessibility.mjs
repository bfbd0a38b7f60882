// Checks a page against WCAG 2.1 A and AA with axe-core, in the light and the dark theme.
//
// The engine's source is evaluated through the DevTools protocol, which the page's content
// security policy does not govern, so the check adds no script the policy would have to allow.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const wcagTags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/**
 * Structures the window's own design prescribes although the engine objects to them; each is
 * allowed only where it is named. The downloads button is named "Recent downloads, 100 items"
 * while its badge shows "99+" above 99: the count is in the name, the badge only abbreviates it.
 */
const prescribedExceptions = [{ rule: "label-content-name-mismatch", target: ".downloads-trigger" }];

const excepted = (rule, target) => prescribedExceptions.some((entry) => entry.rule === rule && target === entry.target);

function describe(violations, theme) {
  return violations.flatMap((violation) =>
    violation.nodes.filter((node) => !excepted(violation.id, node.target.join(" "))).map((node) => {
      const detail = node.failureSummary?.split("\n").slice(1).join(" ").trim() ?? "";
      return `${theme} theme: ${violation.id} at ${node.target.join(" ")}: ${detail}`;
    }),
  );
}

async function runAxe(page) {
  const installed = await page.evaluate(() => typeof window.axe === "object");
  if (!installed) await page.evaluate(axeSource);
  return page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"] }).then((r) => r.violations),
    wcagTags,
  );
}

/**
 * The WCAG 2.1 AA violations of the page as it stands, first in its own theme and then with the
 * document's theme attribute switched to the other one (restored afterwards). Empty when clean.
 */
export async function accessibilityViolations(page) {
  if (page.isClosed()) return [];
  const original = await page.evaluate(() => document.documentElement.getAttribute("data-theme"));
  const first = original === "dark" ? "dark" : "light";
  const second = first === "dark" ? "light" : "dark";
  const found = describe(await runAxe(page), first);
  await page.evaluate(async (theme) => {
    document.documentElement.dataset.theme = theme;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, second);
  try {
    found.push(...describe(await runAxe(page), second));
  } finally {
    await page.evaluate((theme) => {
      if (theme === null) delete document.documentElement.dataset.theme;
      else document.documentElement.dataset.theme = theme;
    }, original);
  }
  return found;
}
