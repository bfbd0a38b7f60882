import { assert } from "../harness.mjs";

export const scenarios = {
  async "the browser window page renders without problems"(harness) {
    const view = await harness.openPage("/");
    assert(await view.page.title() === "Zelo", "page title");
    await view.checkClean();
  },

  async "the served policy blocks scripts the page writes itself"(harness) {
    const view = await harness.openPage("/index.html?page=tree");
    const ran = await view.page.evaluate(async () => {
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.body.append(script);
      await new Promise((resolve) => setTimeout(resolve, 50));
      return window.__inlineRan === true;
    });
    assert(!ran, "an inline script ran");
    const problems = await view.problems();
    assert(problems.some((problem) => problem.includes("script-src")), `no violation was reported: ${problems.join("; ")}`);
  },

  async "a data URL image loads under the policy"(harness) {
    const view = await harness.openPage("/index.html?page=tree");
    const loaded = await view.page.evaluate(
      () =>
        new Promise((resolve) => {
          const image = new Image();
          image.onload = () => resolve(true);
          image.onerror = () => resolve(false);
          image.src = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
        }),
    );
    assert(loaded, "the data URL image did not load");
    await view.checkClean();
  },
};
