import { describe, expect, it } from "vitest";
import type { DownloadRecord, FilterSettingsView, HistoryEntry } from "../bridge/types";
import { downloadCountBadge, downloadStatusText } from "../downloads/downloadStatus";
import { downloadsHeading } from "../toolbar/DownloadsPopover";
import { matchCountText } from "../toolbar/FindBar";
import { withSidebarSide, withTabPosition } from "./appearance";
import { aboutLine } from "./buildInfo";
import { matchingHistory } from "./HistoryPage";
import { filterListExplanation, filteringExplanation } from "./PrivacySection";

const download = (status: DownloadRecord["status"], bytesReceived = 0): DownloadRecord => ({ id: "download-1", url: "", filename: "a.bin", path: "/tmp/a.bin", status, bytesReceived });

describe("download texts", () => {
  it.each([
    [download("completed"), "Complete"],
    [download("failed"), "Failed"],
    [download("downloading", 1234567), "Downloading · 1,234,567 bytes"],
  ])("%o reads %s", (record, text) => {
    expect(downloadStatusText(record, "en-US")).toBe(text);
  });

  it.each([
    [1, "1"],
    [99, "99"],
    [100, "99+"],
  ])("badge for %i downloads", (count, badge) => expect(downloadCountBadge(count)).toBe(badge));

  it.each([
    [0, "recent download history"],
    [1, "Downloads 1 item"],
    [2, "Downloads 2 items"],
  ])("popover heading for %i", (count, heading) => expect(downloadsHeading(count)).toBe(heading));
});

describe("find counts", () => {
  it.each([
    [0, "0 matches"],
    [1, "1 match"],
    [3, "3 matches"],
  ])("%i reads %s", (count, text) => expect(matchCountText(count)).toBe(text));
});

describe("placement pickers", () => {
  it.each([
    ["tabs to the right move the sidebar too", { tabPosition: "left", sidebarSide: "left" }, "right", { tabPosition: "right", sidebarSide: "right" }],
    ["tabs to the top leave the sidebar", { tabPosition: "left", sidebarSide: "left" }, "top", { tabPosition: "top", sidebarSide: "left" }],
  ] as const)("%s", (_case, placement, position, expected) => {
    expect(withTabPosition(placement, position)).toEqual(expected);
  });

  it.each([
    ["the sidebar side moves tabs kept in the sidebar", { tabPosition: "left", sidebarSide: "left" }, "right", { tabPosition: "right", sidebarSide: "right" }],
    ["a top strip stays at the top", { tabPosition: "top", sidebarSide: "left" }, "right", { tabPosition: "top", sidebarSide: "right" }],
  ] as const)("%s", (_case, placement, side, expected) => {
    expect(withSidebarSide(placement, side)).toEqual(expected);
  });
});

describe("history search", () => {
  const entries: HistoryEntry[] = [
    { id: "1", url: "https://a.example/word", title: "Nothing here", visitedAt: 1 },
    { id: "2", url: "https://b.example/", title: "a word in the title", visitedAt: 2 },
    { id: "3", url: "https://c.example/", title: "Other", visitedAt: 3 },
  ];
  it("matches title or address, ignoring case and surrounding blanks", () => {
    expect(matchingHistory(entries, "  WORD ").map((entry) => entry.id)).toEqual(["1", "2"]);
    expect(matchingHistory(entries, "   ")).toBe(entries);
  });
});

describe("Settings texts", () => {
  const view: FilterSettingsView = { enabled: true, sourceUrl: "", updatedAt: null, acceptedRules: 12840, exceptions: [] };
  it.each([
    ["on, never updated", view, "The built-in starter rules are active until EasyList is updated. Changes reload open website tabs."],
    ["on and updated", { ...view, updatedAt: 1_700_000_000 }, "EasyList based blocking is active for new and reloaded pages. Changes reload open website tabs."],
    ["off", { ...view, enabled: false }, "Ad and tracker blocking is disabled. Changes reload open website tabs."],
    ["not loaded yet", undefined, "Ad and tracker blocking is disabled. Changes reload open website tabs."],
  ])("content filtering %s", (_case, settings, text) => expect(filteringExplanation(settings)).toBe(text));

  it.each([
    ["before the settings arrive", undefined, "Loading filter status… The compiler skips unsupported EasyList syntax."],
    ["with the starter set", view, "12,840 supported rules · Using the built-in starter set The compiler skips unsupported EasyList syntax."],
  ])("filter list %s", (_case, settings, text) => expect(filterListExplanation(settings, "en-US")).toBe(text));

  it("shows the build time in the local time zone", () => {
    const info = { version: "0.1.4", buildNumber: "12", builtAt: "2026-12-17T23:30:00.000Z", commit: "0".repeat(40) };
    expect(aboutLine(info, "en-GB", "Asia/Tokyo")).toBe("Version 0.1.4 · Build 12 · Built 18 Dec 2026, 08:30");
  });
});
