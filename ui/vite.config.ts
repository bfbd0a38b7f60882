/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

// The build record of the Settings page's About card, fixed at build time.
function git(...args: string[]): string | undefined {
  try {
    return execFileSync("git", args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
  } catch {
    return undefined;
  }
}
const appConfig = JSON.parse(readFileSync(new URL("../capabilities/app.config.json", import.meta.url), "utf8")) as { version: string };
const commit = git("rev-parse", "HEAD");
const buildInfo = {
  version: appConfig.version,
  buildNumber: git("rev-list", "--count", "HEAD") ?? "0",
  builtAt: new Date().toISOString(),
  commit: commit && /^[0-9a-f]{40}$/.test(commit) ? commit : "0".repeat(40),
};

// The desktop program embeds every file of dist/ and serves it by its path. The start of each
// page is one script bundle; code that only some states need (the internal pages, the
// bookmarks manager, menus, the other UI documents) comes in chunks loaded when first shown.
// All styles are one stylesheet, and no asset is emitted beside them (icons are inline SVG
// components).
export default defineConfig({
  plugins: [react()],
  define: { __ZELO_BUILD_INFO__: JSON.stringify(buildInfo) },
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/index-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/testSetup.ts"],
    // The machine is shared with native builds; a slow run is not a failure.
    testTimeout: 30_000,
  },
});
