import { describe, expect, it } from "vitest";
import { internalPageOf, openInternalTab, pageAreaView, withoutTab, type InternalPageLists } from "./internalPages";

const lists: InternalPageLists = { downloads: ["tab-4"], settings: ["tab-2", "tab-4"], shortcuts: ["tab-3"], history: ["tab-1", "tab-2"] };

describe("internal pages", () => {
  it.each([
    ["a history tab", "tab-1", "history"],
    ["settings wins over history", "tab-2", "settings"],
    ["downloads wins over settings", "tab-4", "downloads"],
    ["a shortcuts tab", "tab-3", "shortcuts"],
    ["an ordinary tab", "tab-9", undefined],
    ["no tab", undefined, undefined],
  ])("%s", (_case, tabId, kind) => {
    expect(internalPageOf(lists, tabId)).toBe(kind);
  });

  it("leaving an internal page takes the tab out of every list, and changes nothing for other tabs", () => {
    expect(withoutTab(lists, "tab-2")).toEqual({ downloads: ["tab-4"], settings: ["tab-4"], shortcuts: ["tab-3"], history: ["tab-1"] });
    expect(withoutTab(lists, "tab-9")).toBe(lists);
  });

  it.each([
    ["the last listed tab that is still open", ["tab-1", "tab-5", "tab-2"], ["tab-1", "tab-2"], "tab-2"],
    ["skipping closed ones", ["tab-1", "tab-5"], ["tab-1", "tab-2"], "tab-1"],
    ["none when every listed tab closed", ["tab-5"], ["tab-1"], undefined],
  ])("selects %s", (_case, list, open, expected) => {
    expect(openInternalTab(list, open)).toBe(expected);
  });

  it.each([
    ["an internal page first", "settings" as const, true, "https://example.com/", "settings"],
    ["the start page without the shell", undefined, false, "https://example.com/", "start"],
    ["the start page of an empty tab", undefined, true, "", "start"],
    ["the start page without an active tab", undefined, true, undefined, "start"],
    ["the website otherwise", undefined, true, "https://example.com/", "website"],
  ])("the area shows %s", (_case, kind, hasShell, url, view) => {
    expect(pageAreaView(kind, hasShell, url)).toBe(view);
  });
});
