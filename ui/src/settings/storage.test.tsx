import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  jsonText,
  parseFlag,
  parseFlagDefaultOn,
  parseIdList,
  parseJsonText,
  parseSidebarSide,
  parseSidebarWidth,
  parseTabNames,
  parseTabPosition,
  parseTabTree,
  parseTheme,
  plainText,
  persistSetting,
  readLegacyBookmarks,
  readStoredSetting,
  storageKeys,
  usePersistedSetting,
  noValue,
} from "./storage";

afterEach(() => vi.restoreAllMocks());

describe("parsers", () => {
  it.each([
    ["176", 176],
    ["360", 360],
    ["250.5", 250.5],
    ["175", 240],
    ["361", 240],
    ["", 240],
    ["wide", 240],
    ["Infinity", 240],
    [null, 240],
  ])("sidebar width %j is %d", (text, width) => {
    expect(parseSidebarWidth(text)).toBe(width);
  });

  it.each([
    ["true", true, true],
    ["True", false, true],
    ["TRUE", false, true],
    ["false", false, false],
    ["", false, true],
    [null, false, true],
  ])("flag %j is %s, default-on flag %s", (text, flag, defaultOn) => {
    expect(parseFlag(text)).toBe(flag);
    expect(parseFlagDefaultOn(text)).toBe(defaultOn);
  });

  it.each([
    ["left", null, "left"],
    ["right", "left", "right"],
    [null, "right", "right"],
    [null, "top", "left"],
    ["middle", "right", "right"],
    [null, null, "left"],
  ])("sidebar side %j with tab position %j is %s", (side, position, expected) => {
    expect(parseSidebarSide(side, position)).toBe(expected);
  });

  it.each([
    ["bottom", "bottom"],
    ["Top", "left"],
    [null, "left"],
  ])("tab position %j is %s", (text, expected) => {
    expect(parseTabPosition(text)).toBe(expected);
  });

  it.each([
    ["dark", "dark"],
    ["light", "light"],
    ["sepia", "system"],
    [null, "system"],
  ])("theme %j is %s", (text, expected) => {
    expect(parseTheme(text)).toBe(expected);
  });

  it.each([
    [null, {}],
    ["[]", {}],
    ["null", {}],
    ["3", {}],
    ['{"tab-1":"Mail"', {}],
    ['{"tab-1":"Mail","tab-2":7,"tab-3":null}', { "tab-1": "Mail" }],
  ])("tab names %j give %j", (text, expected) => {
    expect(parseTabNames(text)).toEqual(expected);
  });

  it.each([
    [null, []],
    ['["tab-1",2,null]', ["tab-1"]],
    ['{"0":"tab-1"}', []],
    ['["tab-1"', []],
  ])("id list %j gives %j", (text, expected) => {
    expect(parseIdList(text)).toEqual(expected);
  });

  it.each([
    [null, []],
    ["not json", []],
    ['{"type":"tab","id":"tab-1"}', []],
    ['[{"type":"tab","id":"tab-1"},{"type":"folder","title":"Work","id":"f","collapsed":true,"children":[]}]', [
      { id: "tab-1", type: "tab" },
      { id: "f", type: "folder", title: "Work", collapsed: true, children: [] },
    ]],
  ])("tab tree %j gives %j", (text, expected) => {
    expect(parseTabTree(text)).toEqual(expected);
  });

  it("tells an unparsable text apart from the JSON null", () => {
    expect(parseJsonText("null", "[]")).toBeNull();
    expect(parseJsonText(null, "[]")).toEqual([]);
    expect(parseJsonText("[1,", "[]")).toBe(noValue);
  });
});

describe("reading and writing storage", () => {
  it("reads through the parser", () => {
    localStorage.setItem(storageKeys.sidebarWidth, "300");
    expect(readStoredSetting(storageKeys.sidebarWidth, parseSidebarWidth)).toBe(300);
    expect(readStoredSetting(storageKeys.theme, parseTheme)).toBe("system");
  });

  it("reads every key as absent when storage throws, and ignores failed writes", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(readStoredSetting(storageKeys.sidebarCollapsed, parseFlag)).toBe(false);
    expect(readStoredSetting(storageKeys.customPageContextMenu, parseFlagDefaultOn)).toBe(true);
    expect(readLegacyBookmarks()).toEqual([]);
    expect(() => persistSetting(storageKeys.theme, "dark", plainText)).not.toThrow();
  });

  it.each([
    ["not json", []],
    ['{"title":"x"}', []],
    ['[{"title":"Docs","url":"https://docs.example/","id":"b1"}]', [
      { type: "bookmark", id: "b1", title: "Docs", url: "https://docs.example/", description: "" },
    ]],
  ])("legacy bookmarks %j read as %j", (text, expected) => {
    localStorage.setItem(storageKeys.bookmarks, text);
    expect(readLegacyBookmarks()).toEqual(expected);
  });

  it("writes JSON compactly", () => {
    persistSetting(storageKeys.pinnedTabs, ["tab-1", "tab-2"], jsonText);
    expect(localStorage.getItem(storageKeys.pinnedTabs)).toBe('["tab-1","tab-2"]');
  });

  it("writes the normalised value after the first render and after each change", () => {
    localStorage.setItem(storageKeys.sidebarWidth, "999");
    function Width({ value }: { value: number }) {
      usePersistedSetting(storageKeys.sidebarWidth, value, plainText);
      return null;
    }
    const view = render(<Width value={readStoredSetting(storageKeys.sidebarWidth, parseSidebarWidth)} />);
    expect(localStorage.getItem(storageKeys.sidebarWidth)).toBe("240");
    view.rerender(<Width value={300} />);
    expect(localStorage.getItem(storageKeys.sidebarWidth)).toBe("300");
  });
});
