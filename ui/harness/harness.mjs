// The UI test harness: builds the page, serves it on 127.0.0.1 with the real content security
// policy, and drives Debian's Chromium through playwright-core with a recording fake back end.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { accessibilityViolations } from "./accessibility.mjs";
import { fakeBackendScript } from "./fakeBackend.mjs";
import { startStaticServer } from "./server.mjs";

export const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const outputRoot = resolve(process.env.ZELO_UI_TEST_OUTPUT ?? join(uiRoot, "test-output"));
// The harness builds its own copy of the page, so it never races the program's build for ui/dist.
export const distRoot = join(outputRoot, "dist");
export const screenshotRoot = join(outputRoot, "screenshots");

export const chromiumPath = "/usr/bin/chromium";
const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export function buildPage() {
  const result = spawnSync("npm", ["run", "build", "--", "--outDir", distRoot], { cwd: uiRoot, stdio: "inherit" });
  if (result.status !== 0) throw new Error(`npm run build failed with status ${result.status}`);
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

/**
 * One browser and one server for a whole run. `openPage` gives a fresh context and page with
 * the fake back end (unless `backend: false`) and collects page errors, console errors and CSP
 * violations; `checkClean` fails when any occurred.
 */
export async function startHarness() {
  const server = await startStaticServer(distRoot);
  const profile = mkdtempSync(join(tmpdir(), "zelo-ui-chromium-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    viewport: { width: 1000, height: 700 },
  });
  mkdirSync(screenshotRoot, { recursive: true });

  const openPages = [];
  /** `storage` fills the page's local storage before its scripts run (key to text). */
  async function openPage(path, { backend = {}, viewport, colorScheme = "light", storage } = {}) {
    const page = await browser.newPage();
    if (viewport) await page.setViewportSize(viewport);
    await page.emulateMedia({ colorScheme });
    const problems = [];
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(`console error: ${message.text()}`);
    });
    // Every page starts from its own local storage (the profile is shared by the whole run);
    // a reload keeps what the page itself stored.
    await page.addInitScript((entries) => {
      if (sessionStorage.getItem("zelo-test-storage-filled")) return;
      sessionStorage.setItem("zelo-test-storage-filled", "1");
      localStorage.clear();
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage ?? {});
    if (backend !== false) await page.addInitScript(fakeBackendScript(backend));
    else
      await page.addInitScript(() => {
        document.addEventListener("securitypolicyviolation", (e) => {
          (window.__zeloProblems ??= []).push(`CSP violation: ${e.violatedDirective}`);
        });
      });
    await page.goto(server.origin + path);
    await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);
    const entry = {
      page,
      async problems() {
        const seen = await page.evaluate(() => [...(window.__zeloTest?.problems ?? []), ...(window.__zeloProblems ?? [])]);
        return [...problems, ...seen];
      },
      async checkClean() {
        const all = await entry.problems();
        if (all.length > 0) throw new Error(`the page reported problems:\n  ${all.join("\n  ")}`);
      },
      calls: () => page.evaluate(() => window.__zeloTest.calls),
      emit: (event, payload) => page.evaluate(([e, p]) => window.__zeloTest.emit(e, p), [event, payload]),
      async screenshot(name) {
        const file = join(screenshotRoot, `${name}.png`);
        await page.screenshot({ path: file, fullPage: true });
        return file;
      },
    };
    openPages.push(page);
    return entry;
  }

  /**
   * Checks every page that is still open against WCAG 2.1 AA in both themes (unless `audit` is
   * false), then closes them all. The runner calls this after each scenario.
   */
  async function auditAndClosePages({ audit = true } = {}) {
    const problems = [];
    for (const page of openPages.splice(0)) {
      if (audit) problems.push(...(await accessibilityViolations(page)).map((line) => `${page.url()}: ${line}`));
      await page.close().catch(() => {});
    }
    if (problems.length > 0) throw new Error(`accessibility violations:\n  ${problems.join("\n  ")}`);
  }

  async function close() {
    for (const page of openPages) await page.close().catch(() => {});
    await browser.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }

  return { origin: server.origin, openPage, auditAndClosePages, close };
}
