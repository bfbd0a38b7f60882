import { useEffect } from "react";
import { parseLegacyBookmarks } from "../bookmarks/bookmarkModel";
import type { BookmarkNode } from "../bridge/types";
import { sanitizeTabTree, type TabTreeNode } from "../tabs/tabTree";

/** The UI's own keys in local storage. */
export const storageKeys = {
  sidebarWidth: "browser.sidebarWidth",
  sidebarCollapsed: "browser.sidebarCollapsed",
  sidebarSide: "browser.sidebarSide",
  tabPosition: "browser.tabPosition",
  tabTree: "browser.tabTree",
  tabNames: "browser.tabNames",
  historyTabs: "browser.historyTabs",
  settingsTabs: "browser.settingsTabs",
  pinnedTabs: "browser.pinnedTabs",
  theme: "browser.theme",
  customPageContextMenu: "browser.customPageContextMenu",
  bookmarks: "browser.bookmarks",
} as const;

/** The tab tree of a browser window other than `main`, kept under a key of its own. */
type WindowTabTreeKey = `${typeof storageKeys.tabTree}.${string}`;

export type StorageKey = (typeof storageKeys)[keyof typeof storageKeys] | WindowTabTreeKey;

/**
 * Where a window keeps its tab tree: `main` under "browser.tabTree" (the next start restores
 * it), every other window under "browser.tabTree." and its label. The back end reads the key of
 * a page's window to offer the page that window's folders.
 */
export function tabTreeKeyOf(windowLabel: string): StorageKey {
  return windowLabel === "main" ? storageKeys.tabTree : `${storageKeys.tabTree}.${windowLabel}`;
}

export const tabPositions = ["left", "right", "top", "bottom"] as const;
export type TabPosition = (typeof tabPositions)[number];
export type SidebarSide = "left" | "right";
export type ThemeSetting = "system" | "light" | "dark";

export const defaultSidebarWidth = 240;
export const minSidebarWidth = 176;
export const maxSidebarWidth = 360;

/** Marks a text that is not JSON, apart from a valid JSON value. */
export const noValue: unique symbol = Symbol("no value");

/** The key's text, or null when it is absent or local storage cannot be read. */
export function readStoredText(key: StorageKey): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Reads a key through its parser; parsers never fail, so neither does this. */
export function readStoredSetting<T>(key: StorageKey, parser: (text: string | null) => T): T {
  return parser(readStoredText(key));
}

/** Writes a key; a storage that refuses the write is ignored (the value stays in memory). */
export function persistSetting<T>(key: StorageKey, value: T, serialise: (value: T) => string): void {
  try {
    window.localStorage.setItem(key, serialise(value));
  } catch {
    // Storage full or unavailable: the window keeps working with its in-memory value.
  }
}

/** Writes the value after the first render and after every render in which it changed. */
export function usePersistedSetting<T>(key: StorageKey, value: T, serialise: (value: T) => string): void {
  useEffect(() => {
    persistSetting(key, value, serialise);
    // The serialiser is fixed per key; only a new value is written again.
  }, [key, value]);
}

export const jsonText = (value: unknown): string => JSON.stringify(value);
export const plainText = (value: unknown): string => String(value);

/** The parsed JSON of the text, or of the default text when the key is absent. */
export function parseJsonText(text: string | null, defaultText: string): unknown {
  try {
    return JSON.parse(text ?? defaultText) as unknown;
  } catch {
    return noValue;
  }
}

export function parseSidebarWidth(text: string | null): number {
  if (text === null || text.trim() === "") return defaultSidebarWidth;
  const width = Number(text);
  return Number.isFinite(width) && width >= minSidebarWidth && width <= maxSidebarWidth ? width : defaultSidebarWidth;
}

/** True only for the exact text "true". */
export function parseFlag(text: string | null): boolean {
  return text === "true";
}

/** False only for the exact text "false". */
export function parseFlagDefaultOn(text: string | null): boolean {
  return text !== "false";
}

export function parseTabPosition(text: string | null): TabPosition {
  return (tabPositions as readonly string[]).includes(text ?? "") ? (text as TabPosition) : "left";
}

export function parseSidebarSide(sideText: string | null, tabPositionText: string | null): SidebarSide {
  if (sideText === "left" || sideText === "right") return sideText;
  return parseTabPosition(tabPositionText) === "right" ? "right" : "left";
}

export function parseTheme(text: string | null): ThemeSetting {
  return text === "light" || text === "dark" ? text : "system";
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function parseTabTree(text: string | null): TabTreeNode[] {
  const parsed = parseJsonText(text, "[]");
  return parsed === noValue ? [] : sanitizeTabTree(parsed);
}

export function parseTabNames(text: string | null): Record<string, string> {
  const parsed = parseJsonText(text, "{}");
  if (!isPlainObject(parsed)) return {};
  const names: Record<string, string> = {};
  for (const [id, name] of Object.entries(parsed)) {
    if (typeof name === "string") names[id] = name;
  }
  return names;
}

export function parseIdList(text: string | null): string[] {
  const parsed = parseJsonText(text, "[]");
  return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : [];
}

export function readLegacyBookmarks(): BookmarkNode[] {
  const parsed = parseJsonText(readStoredText(storageKeys.bookmarks), "[]");
  return parsed === noValue ? [] : parseLegacyBookmarks(parsed);
}
