// What the tab list draws, computed from the window's state at every render.

import type { BrowserTab, TabSplit } from "../bridge/types";
import { rovingTabStop } from "../tabs/rovingTabStop";
import {
  flattenTree,
  folderIdsOf,
  openFolderIds,
  splitRows,
  type SidebarRow,
  type TabTreeNode,
} from "../tabs/tabTree";

export const newTabName = "New Tab";

/** A tab's name in the sidebar: its custom name, else its title, else "New Tab". */
export function tabDisplayName(tabId: string, tab: Pick<BrowserTab, "title"> | undefined, names: Record<string, string>): string {
  return names[tabId] || tab?.title || newTabName;
}

/** The tree without the leaves of pinned tabs (folders stay, at any depth). */
export function withoutPinnedLeaves(tree: readonly TabTreeNode[], pinned: ReadonlySet<string>): TabTreeNode[] {
  if (pinned.size === 0) return tree as TabTreeNode[];
  const prune = (list: readonly TabTreeNode[]): TabTreeNode[] =>
    list.flatMap((node): TabTreeNode[] => {
      if (node.type === "tab") return pinned.has(node.id) ? [] : [node];
      return [{ ...node, children: prune(node.children) }];
    });
  return prune(tree);
}

export interface TabListRows {
  rows: SidebarRow[];
  /** Every node id of the rows (both tabs of a split row), for the sortable list. */
  itemIds: string[];
  /** The one row reachable with Tab. */
  tabStop: string | undefined;
}

/**
 * The rows of the tab list: pinned tabs left out, folders open as stored (except the one being
 * dragged), and the split's two tabs merged into one row unless either of them is pinned.
 */
export function tabListRows(options: {
  tree: readonly TabTreeNode[];
  pinnedTabs: readonly string[];
  split: TabSplit | null;
  draggedId: string | null;
  focusedRow: string;
  activeTabId: string | null;
}): TabListRows {
  const pinned = new Set(options.pinnedTabs);
  const display = withoutPinnedLeaves(options.tree, pinned);
  const open = new Set(openFolderIds(options.tree));
  if (options.draggedId) open.delete(options.draggedId);
  const split = options.split && !pinned.has(options.split.firstTabId) && !pinned.has(options.split.secondTabId) ? options.split : null;
  const rows = splitRows(flattenTree(display, open), flattenTree(display, new Set(folderIdsOf(display))), split);
  const itemIds = rows.flatMap((row) => (row.type === "split" ? [row.first.node.id, row.second.node.id] : [row.row.node.id]));
  return { rows, itemIds, tabStop: rovingTabStop(itemIds, options.focusedRow, options.activeTabId) };
}

/** A URL that shows a website: only those can be reloaded from the menu or split. */
export function isWebsiteUrl(url: string): boolean {
  return url.startsWith("http://") || url.startsWith("https://");
}
