// Helpers for scenarios on the browser window page: open it with the fake back end, wait for its
// start-up, read the recorded calls and take the screenshots of an area.
import { windowAnswers } from "./fixtures/windowData.mjs";

export const sizes = { narrow: { width: 800, height: 600 }, wide: { width: 1280, height: 800 } };

/**
 * Opens the window page and waits until its start-up sequence called `waitFor` (by default its
 * last step, asking for the downloads).
 */
export async function openWindow(harness, { answers = windowAnswers(), viewport = sizes.wide, colorScheme = "light", windowLabel = "main", storage, waitFor = "get_downloads" } = {}) {
  const view = await harness.openPage("/", { backend: { windowLabel, answers }, viewport, colorScheme, storage });
  await view.page.waitForFunction((command) => window.__zeloTest.calls.some((call) => call.command === command), waitFor);
  return view;
}

/** The recorded arguments of every call of one command. */
export async function argsOf(view, command) {
  return (await view.calls()).filter((call) => call.command === command).map((call) => call.args);
}

/**
 * The commands called so far, in order, without the favicon requests the sidebar makes on its own
 * 100 ms after a tab list arrives.
 */
export async function commandsCalled(view) {
  return (await view.calls()).map((call) => call.command).filter((command) => command !== "get_tab_favicon");
}

export async function clearCalls(view) {
  await view.page.evaluate(() => (window.__zeloTest.calls.length = 0));
}

/** Makes a command answer with a value or fail with a sentence from now on. */
export async function answer(view, command, result) {
  await view.page.evaluate(([name, value]) => (window.__zeloTest.answers[name] = value), [command, result]);
}

export async function text(view, selector) {
  return view.page.$eval(selector, (element) => element.textContent);
}

/** Screenshots of the page as it stands, in both themes, at the narrow and the wide size. */
export async function screenshotsOf(view, name) {
  const { page } = view;
  const original = page.viewportSize();
  const theme = await page.evaluate(() => document.documentElement.dataset.theme ?? null);
  for (const colours of ["light", "dark"]) {
    await page.evaluate((value) => (document.documentElement.dataset.theme = value), colours);
    for (const [sizeName, size] of Object.entries(sizes)) {
      await page.setViewportSize(size);
      await page.waitForTimeout(60);
      await view.screenshot(`${name}-${colours}-${sizeName}`);
    }
  }
  await page.evaluate((value) => {
    if (value === null) delete document.documentElement.dataset.theme;
    else document.documentElement.dataset.theme = value;
  }, theme);
  if (original) await page.setViewportSize(original);
}
