// Runs every scenario in harness/scenarios against the built page in Chromium.
// Usage: node harness/run.mjs [name-filter]   (ZELO_UI_SKIP_BUILD=1 reuses the last build)
//
// A scenario file exports `scenarios`, an object from a scenario's name to an async function
// that receives the harness ({ origin, openPage }, see harness.mjs). openPage(path, options)
// gives { page, calls, emit, screenshot, problems, checkClean } for a fresh page with the
// recording fake back end of fakeBackend.mjs; end each scenario with checkClean().
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { buildPage, chromiumPath, startHarness, uiRoot } from "./harness.mjs";

if (!existsSync(chromiumPath)) {
  console.log(`SKIP: ${chromiumPath} is not installed`);
  process.exit(0);
}

if (process.env.ZELO_UI_SKIP_BUILD !== "1") buildPage();

const filter = process.argv[2] ?? "";
const scenarioDir = join(uiRoot, "harness", "scenarios");
const scenarios = [];
for (const file of readdirSync(scenarioDir).filter((name) => name.endsWith(".mjs")).sort()) {
  const module = await import(pathToFileURL(join(scenarioDir, file)).href);
  for (const [name, run] of Object.entries(module.scenarios)) {
    const fullName = `${file.replace(/\.mjs$/, "")}: ${name}`;
    if (fullName.includes(filter)) scenarios.push([fullName, run]);
  }
}

const harness = await startHarness();
let failures = 0;
try {
  for (const [name, run] of scenarios) {
    const started = Date.now();
    let failure;
    try {
      await run(harness);
    } catch (error) {
      failure = error;
    }
    // Every scenario's last state is checked for accessibility; a failed one's pages are only closed.
    try {
      await harness.auditAndClosePages({ audit: failure === undefined });
    } catch (error) {
      failure = error;
    }
    if (failure === undefined) {
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } else {
      failures += 1;
      console.log(`FAIL ${name}\n     ${String(failure?.stack ?? failure).replaceAll("\n", "\n     ")}`);
    }
  }
} finally {
  await harness.close();
}
console.log(`${scenarios.length - failures} of ${scenarios.length} scenarios passed`);
process.exit(failures === 0 ? 0 : 1);
