import { assertEqual } from "../harness.mjs";

const rowTitles = (page) => page.$$eval(".tree-row-title", (titles) => titles.map((t) => t.textContent));

async function dragRow(page, fromTitle, toTitle, dx, dy) {
  const from = await page.locator(".tree-row", { hasText: fromTitle }).boundingBox();
  const to = await page.locator(".tree-row", { hasText: toTitle }).boundingBox();
  const startX = from.x + from.width / 2;
  const startY = from.y + from.height / 2;
  await page.mouse.move(startX, startY);
  await page.mouse.down();
  const endX = startX + dx;
  const endY = to.y + to.height / 2 + dy;
  for (let step = 1; step <= 12; step += 1) {
    await page.mouse.move(startX + ((endX - startX) * step) / 12, startY + ((endY - startY) * step) / 12);
  }
  await page.waitForTimeout(100);
  await page.mouse.up();
  await page.waitForTimeout(100);
}

const start = [
  "Projects", "Atlas redesign", "product-brief.md", "Research", "interviews.md", "survey-results.csv", "mockups.fig",
  "Garden planner", "plant-catalog.json", "notes.md", "Writing", "the-shape-of-things.md", "Ideas", "seeds.md", "welcome.txt",
];

export const scenarios = {
  async "renders the demo tree and moves rows by dragging"(harness) {
    const view = await harness.openPage("/index.html?page=tree", { backend: false, viewport: { width: 900, height: 1000 } });
    const { page } = view;
    assertEqual(await rowTitles(page), start, "starting rows");

    // notes.md up onto plant-catalog.json, 30 px to the right: stays at its depth, before it.
    await dragRow(page, "notes.md", "plant-catalog.json", 30, -4);
    const afterFirst = await rowTitles(page);
    assertEqual(afterFirst.slice(7, 10), ["Garden planner", "notes.md", "plant-catalog.json"], "rows after moving notes.md");

    await page.click('button[aria-label="Collapse Projects"]');
    assertEqual(await rowTitles(page), ["Projects", "Writing", "the-shape-of-things.md", "Ideas", "seeds.md", "welcome.txt"], "rows with Projects collapsed");

    await page.click("text=Reset tree");
    assertEqual(await rowTitles(page), start, "rows after reset");
    await view.checkClean();
  },

  async "looks the same under both platform themes (screenshots)"(harness) {
    for (const colorScheme of ["light", "dark"]) {
      const view = await harness.openPage("/index.html?page=tree", { backend: false, viewport: { width: 900, height: 1000 }, colorScheme });
      await view.screenshot(`tree-demo-${colorScheme}`);
      await view.checkClean();
    }
  },
};
