// Which of the window's state lives in local storage, read once at the first render and written
// back after every change (and once right after the first render, so rejected values are replaced
// by their parsed form).
//
// The preferences are shared by all windows. The tab organisation (tree, pinned tabs, names and
// the internal-tab lists) belongs to the window `main`, whose tabs the session restores; another
// browser window starts with an empty organisation and keeps its own in memory, so it never
// prunes or overwrites what `main` stored. Its tree alone it also writes under its own key, where
// the back end reads it to offer the window's pages its folders.

import { useEffect, useMemo } from "react";
import type { BrowserTab } from "../bridge/types";
import {
  jsonText,
  parseFlag,
  parseFlagDefaultOn,
  parseIdList,
  parseSidebarSide,
  parseSidebarWidth,
  parseTabNames,
  parseTabPosition,
  parseTabTree,
  parseTheme,
  persistSetting,
  plainText,
  readStoredText,
  storageKeys,
  tabTreeKeyOf,
  usePersistedSetting,
} from "../settings/storage";
import type { TabTreeNode } from "../tabs/tabTree";
import type { InternalTabLists, StoredSettings } from "./windowModel";

export function readPreferences(): StoredSettings {
  const tabPositionText = readStoredText(storageKeys.tabPosition);
  return {
    sidebarWidth: parseSidebarWidth(readStoredText(storageKeys.sidebarWidth)),
    sidebarCollapsed: parseFlag(readStoredText(storageKeys.sidebarCollapsed)),
    sidebarSide: parseSidebarSide(readStoredText(storageKeys.sidebarSide), tabPositionText),
    tabPosition: parseTabPosition(tabPositionText),
    theme: parseTheme(readStoredText(storageKeys.theme)),
    customPageContextMenu: parseFlagDefaultOn(readStoredText(storageKeys.customPageContextMenu)),
  };
}

/** Writes each preference after the first render and whenever it changes. */
export function usePersistedPreferences(settings: StoredSettings): void {
  usePersistedSetting(storageKeys.sidebarWidth, settings.sidebarWidth, plainText);
  usePersistedSetting(storageKeys.sidebarCollapsed, settings.sidebarCollapsed, plainText);
  usePersistedSetting(storageKeys.sidebarSide, settings.sidebarSide, plainText);
  usePersistedSetting(storageKeys.tabPosition, settings.tabPosition, plainText);
  usePersistedSetting(storageKeys.theme, settings.theme, plainText);
  usePersistedSetting(storageKeys.customPageContextMenu, settings.customPageContextMenu, plainText);
}

export interface TabOrganisation {
  tabTree: TabTreeNode[];
  pinnedTabs: string[];
  tabNames: Record<string, string>;
  internalTabs: InternalTabLists;
}

/** Only the window `main` keeps its tab organisation in local storage. */
function organisationIsStored(windowLabel: string): boolean {
  return windowLabel === "main";
}

export function readOrganisation(windowLabel: string): TabOrganisation {
  const stored = organisationIsStored(windowLabel);
  const read = (key: Parameters<typeof readStoredText>[0]) => (stored ? readStoredText(key) : null);
  return {
    tabTree: parseTabTree(read(storageKeys.tabTree)),
    pinnedTabs: parseIdList(read(storageKeys.pinnedTabs)),
    tabNames: parseTabNames(read(storageKeys.tabNames)),
    internalTabs: {
      history: parseIdList(read(storageKeys.historyTabs)),
      settings: parseIdList(read(storageKeys.settingsTabs)),
      shortcuts: [],
      downloads: [],
    },
  };
}

/** The names worth keeping across restarts: a private tab's custom name is never written. */
export function storableTabNames(names: Record<string, string>, tabs: readonly BrowserTab[]): Record<string, string> {
  const privateIds = new Set(tabs.filter((tab) => tab.private).map((tab) => tab.id));
  if (privateIds.size === 0) return names;
  return Object.fromEntries(Object.entries(names).filter(([id]) => !privateIds.has(id)));
}

/**
 * Writes the window's organisation, each key after a change of its value: all of it for `main`,
 * only the tree under the window's own key for any other window.
 */
export function usePersistedOrganisation(windowLabel: string, organisation: TabOrganisation, tabs: readonly BrowserTab[]): void {
  const { tabTree, pinnedTabs, tabNames, internalTabs } = organisation;
  const stored = organisationIsStored(windowLabel);
  const names = useMemo(() => storableTabNames(tabNames, tabs), [tabNames, tabs]);
  useEffect(() => {
    persistSetting(tabTreeKeyOf(windowLabel), tabTree, jsonText);
  }, [windowLabel, tabTree]);
  useEffect(() => {
    if (stored) persistSetting(storageKeys.pinnedTabs, pinnedTabs, jsonText);
  }, [stored, pinnedTabs]);
  useEffect(() => {
    if (stored) persistSetting(storageKeys.tabNames, names, jsonText);
  }, [stored, names]);
  useEffect(() => {
    if (stored) persistSetting(storageKeys.historyTabs, internalTabs.history, jsonText);
  }, [stored, internalTabs.history]);
  useEffect(() => {
    if (stored) persistSetting(storageKeys.settingsTabs, internalTabs.settings, jsonText);
  }, [stored, internalTabs.settings]);
}
