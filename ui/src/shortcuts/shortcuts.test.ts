import { describe, expect, it } from "vitest";
import {
  contextMenuAtPointer,
  contextMenuAtRow,
  currentSiteDomain,
  isMenuKey,
  normalizeShortcutAction,
  shortcutActionForKey,
  websiteHost,
} from "./shortcuts";

const key = (k: string, modifiers = "") => ({
  key: k,
  ctrlKey: modifiers.includes("C"),
  shiftKey: modifiers.includes("S"),
  altKey: modifiers.includes("A"),
  metaKey: modifiers.includes("M"),
});

describe("shortcutActionForKey", () => {
  it.each([
    ["Tab", "C", "next-tab"],
    ["Tab", "CS", "previous-tab"],
    ["T", "CS", "reopen-closed-tab"],
    ["t", "CS", "reopen-closed-tab"],
    ["N", "CS", "new-private-tab"],
    ["W", "CS", undefined],
    ["PageDown", "CS", undefined],
    ["t", "C", "new-tab"],
    ["T", "C", "new-tab"],
    ["w", "C", "close-tab"],
    ["l", "C", "focus-address"],
    ["f", "C", "find"],
    ["r", "C", "reload"],
    ["n", "C", undefined],
    ["PageDown", "C", "next-tab"],
    ["PageUp", "C", "previous-tab"],
    ["t", "CA", undefined],
    ["t", "CM", undefined],
    ["Tab", "CA", undefined],
    ["ArrowLeft", "A", "go-back"],
    ["ArrowRight", "A", "go-forward"],
    ["ArrowLeft", "AS", undefined],
    ["ArrowLeft", "", undefined],
    ["t", "", undefined],
  ])("%s with %j gives %s", (k, modifiers, action) => {
    expect(shortcutActionForKey(key(k, modifiers))).toBe(action);
  });
});

describe("normalizeShortcutAction", () => {
  it.each([
    ["next-tab-page", "next-tab"],
    ["previous-tab-page", "previous-tab"],
    ["next-tab", "next-tab"],
    ["reopen-closed-tab", "reopen-closed-tab"],
    ["find", "find"],
    ["settings", undefined],
    ["zoom-in", undefined],
    ["Reload", undefined],
    ["", undefined],
  ])("%j gives %s", (name, action) => {
    expect(normalizeShortcutAction(name)).toBe(action);
  });
});

describe("isMenuKey", () => {
  it.each([
    ["ContextMenu", "", true],
    ["F10", "S", true],
    ["F10", "", false],
    ["Enter", "S", false],
  ])("%s with %j is %s", (k, modifiers, expected) => {
    expect(isMenuKey(key(k, modifiers))).toBe(expected);
  });
});

describe("website host", () => {
  it.each([
    ["https://news.example.com/a?b", "news.example.com"],
    ["http://127.0.0.1:8080/", "127.0.0.1"],
    ["about:blank", ""],
    ["file:///home/me/a.html", ""],
    ["not a url", ""],
    ["", ""],
  ])("%j gives %j", (url, host) => {
    expect(websiteHost(url)).toBe(host);
  });

  it.each([
    ["https://a.example/", false, "https://b.example/", "a.example"],
    ["", true, "https://b.example/", "b.example"],
    ["", false, "https://b.example/", ""],
    ["about:blank", true, "", ""],
  ])("site of %j (settings %s, opener %j) is %j", (url, settings, opener, expected) => {
    expect(currentSiteDomain(url, settings, opener)).toBe(expected);
  });
});

describe("context menu placement", () => {
  it.each([
    [990, 100, 1000, 800, 0, { x: 772, y: 100, width: 220 }],
    [100, 100, 200, 800, 0, { x: 8, y: 100, width: 184 }],
    [2, 780, 1000, 800, 0, { x: 8, y: 710, width: 220 }],
    [100, 100, 1000, 800, 8, { x: 108, y: 100, width: 220 }],
    [10, 10, 100, 800, 0, { x: 8, y: 10, width: 84 }],
  ])("pointer (%d, %d) in %d × %d, offset %d", (x, y, width, height, offset, expected) => {
    expect(contextMenuAtPointer(x, y, width, height, offset)).toEqual(expected);
  });

  it("opens a keyboard menu under the row without clamping", () => {
    expect(contextMenuAtRow({ left: 990, bottom: 795 }, 1000)).toEqual({ x: 1002, y: 795, width: 220 });
  });
});
