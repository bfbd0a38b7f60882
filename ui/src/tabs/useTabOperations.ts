import { useState } from "react";
import { invokeCommand } from "../bridge/backend";
import type { LaunchRequest, TabsSnapshot } from "../bridge/types";
import type { ShortcutAction } from "../shortcuts/shortcuts";
import type { NameEdit, NameEditing, RegionHookInput, TabOperations } from "../window/windowModel";
import {
  appendToFolderAndOpen,
  findTreeNode,
  flattenTree,
  folderIdsOf,
  folderTitleFrom,
  insertBeside,
  newFolderTitle,
  newTabFolder,
  removeNode,
  tabIdsInTree,
  tabTreeReducer,
  type TabTreeAction,
  type TabTreeNode,
} from "./tabTree";

/** `cycle_tab`'s order: pinned tabs first, then the tree's tabs; only open tabs; null when empty. */
export function cycleOrder(pinned: readonly string[], tree: readonly TabTreeNode[], openIds: ReadonlySet<string>): string[] | null {
  const treeIds = flattenTree(tree, new Set(folderIdsOf(tree))).map((entry) => entry.node.id);
  const ordered = [...pinned, ...treeIds].filter((id) => openIds.has(id));
  return ordered.length > 0 ? ordered : null;
}

/** The [tab id, folder id] pair of "browser://open-tab-in-folder", or undefined for anything else. */
function tabFolderPair(payload: unknown): [string, string] | undefined {
  if (!Array.isArray(payload) || payload.length !== 2) return undefined;
  const [tabId, folderId] = payload as unknown[];
  return typeof tabId === "string" && typeof folderId === "string" ? [tabId, folderId] : undefined;
}

/**
 * The operations on tabs and tab folders, the shortcut runner and the window's launch handlers.
 * Every failure becomes the window's message.
 */
export function useTabOperations({ state, actions }: RegionHookInput): { operations: TabOperations; editing: NameEditing } {
  const { current, applySnapshot, fail } = state;
  const [tabEdit, setTabEdit] = useState<NameEdit | null>(null);
  const [folderEdit, setFolderEdit] = useState<NameEdit | null>(null);

  const snapshotOf = async (command: string, args: object = {}) => {
    const snapshot = await invokeCommand<TabsSnapshot>(command, args);
    applySnapshot(snapshot);
    return snapshot;
  };
  const guarded =
    <A extends unknown[]>(body: (...args: A) => Promise<unknown>) =>
    async (...args: A) => {
      try {
        await body(...args);
      } catch (error) {
        fail(error);
      }
    };

  const focusAddressField = () => {
    requestAnimationFrame(() => state.addressFieldRef.current?.focus());
  };

  const reorderTabsFromTree = guarded(async (tree: TabTreeNode[]) => {
    state.setTabTree(tree);
    await snapshotOf("reorder_tabs", { tabIds: tabIdsInTree(tree) });
  });

  const changeTabTree = async (action: TabTreeAction, reorder: boolean) => {
    const next = tabTreeReducer(current.tabTree, action);
    if (next === current.tabTree) return;
    if (reorder) await reorderTabsFromTree(next);
    else state.setTabTree(next);
  };

  const createTab = guarded(async (privateTab: boolean = false) => {
    await snapshotOf("create_tab", { private: privateTab });
    focusAddressField();
  });

  const closeTab = guarded((tabId: string) => snapshotOf("close_tab", { tabId }));

  const runTabCommand: TabOperations["runTabCommand"] = guarded(async (command) => {
    const tabId = current.activeTabId;
    if (tabId) await invokeCommand(command, { tabId });
  });

  const openInNewTab = async (request: { private?: boolean }, url: string) => {
    const snapshot = await snapshotOf("create_tab", request);
    await invokeCommand("navigate", { tabId: snapshot.activeTabId, url });
  };

  const startRename = (id: string, type: "tab" | "folder") => {
    if (state.settings.sidebarCollapsed) {
      state.updateSettings({ sidebarCollapsed: false });
      state.setSidebarView("tabs");
    }
    if (type === "folder") {
      const folder = findTreeNode(current.tabTree, id);
      setFolderEdit({ id, text: folder?.type === "folder" ? folder.title : "" });
    } else {
      const tab = current.tabs.find((candidate) => candidate.id === id);
      setTabEdit({ id, text: current.tabNames[id] ?? tab?.title ?? "" });
    }
  };

  const runShortcut = (action: ShortcutAction) => {
    const run = actions.current;
    switch (action) {
      case "new-tab":
        return void run.createTab(false);
      case "new-private-tab":
        return void run.createTab(true);
      case "close-tab":
        return void (current.activeTabId && run.closeTab(current.activeTabId));
      case "reopen-closed-tab":
        return void run.reopenClosedTab();
      case "focus-address": {
        const field = state.addressFieldRef.current;
        field?.focus();
        field?.select();
        return;
      }
      case "reload":
        return void run.runTabCommand("reload");
      case "go-back":
        return void run.runTabCommand("go_back");
      case "go-forward":
        return void run.runTabCommand("go_forward");
      case "find":
        return run.openFindBar();
      case "next-tab":
        return void run.cycleTabs(false);
      case "previous-tab":
        return void run.cycleTabs(true);
    }
  };

  const operations: TabOperations = {
    selectTab: guarded((tabId: string) => snapshotOf("select_tab", { tabId })),
    closeTab,
    createTab,
    reopenClosedTab: guarded(() => snapshotOf("reopen_closed_tab")),
    duplicateTab: guarded(async (tabId: string) => {
      const tab = current.tabs.find((candidate) => candidate.id === tabId);
      if (!tab) return;
      const snapshot = await snapshotOf("create_tab", { private: tab.private });
      if (tab.url) await invokeCommand("navigate", { tabId: snapshot.activeTabId, url: tab.url });
    }),
    createTabBelow: guarded(async (tabId: string) => {
      const snapshot = await snapshotOf("create_tab", {});
      // Applying the answer already added the new tab's leaf at the end of the root list; it moves
      // from there, so the order sent names every tab once.
      const newTabId = snapshot.activeTabId;
      const rest = removeNode(current.tabTree, newTabId).nodes;
      const { nodes, inserted } = insertBeside(rest, tabId, { id: newTabId, type: "tab" }, true);
      if (inserted) await reorderTabsFromTree(nodes);
    }),
    cycleTabs: guarded(async (backwards: boolean) => {
      const open = new Set(current.tabs.map((tab) => tab.id));
      await snapshotOf("cycle_tab", { backwards, orderedTabIds: cycleOrder(current.pinnedTabs, current.tabTree, open) });
    }),
    reorderTabsFromTree,
    changeTabTree,
    createTabFolder: () => {
      const folder = newTabFolder();
      void changeTabTree({ type: "folderCreated", folder }, false);
      setFolderEdit({ id: folder.id, text: newFolderTitle });
    },
    deleteTabFolder: (folderId: string) => changeTabTree({ type: "folderUnwrapped", id: folderId }, true),
    toggleTabFolder: (folderId: string) => void changeTabTree({ type: "folderToggled", id: folderId }, false),
    moveTabToFolder: (tabId: string, folderId: string) => changeTabTree({ type: "moved", id: tabId, folderId }, true),
    togglePinned: (tabId: string) =>
      state.setPinnedTabs((pinned) => (pinned.includes(tabId) ? pinned.filter((id) => id !== tabId) : [...pinned, tabId])),
    startRename,
    runTabCommand,
    runShortcut,
    openLaunchRequest: guarded(async (request: LaunchRequest) => {
      await openInNewTab({ private: request.private === true }, request.url ?? "");
    }),
    openUrlFromMenu: guarded(async (url: string) => {
      const tabId = current.activeTabId;
      if (!tabId) return openInNewTab({}, url);
      actions.current.leaveInternalPage(tabId);
      await invokeCommand("navigate", { tabId, url });
    }),
    placeOpenedTabInFolder: guarded(async (payload: unknown) => {
      const pair = tabFolderPair(payload);
      if (!pair) return;
      const [tabId, folderId] = pair;
      await snapshotOf("get_browser_state");
      if (findTreeNode(current.tabTree, folderId)?.type !== "folder") return;
      const { nodes, inserted } = appendToFolderAndOpen(removeNode(current.tabTree, tabId).nodes, folderId, { id: tabId, type: "tab" });
      if (inserted) await reorderTabsFromTree(nodes);
    }),
  };

  const editing: NameEditing = {
    tab: tabEdit,
    folder: folderEdit,
    setTabText: (text) => setTabEdit((edit) => edit && { ...edit, text }),
    setFolderText: (text) => setFolderEdit((edit) => edit && { ...edit, text }),
    saveTabName: (tabId) => {
      const text = tabEdit?.id === tabId ? tabEdit.text.trim() : undefined;
      if (text !== undefined) {
        state.setTabNames((names) => {
          const { [tabId]: _old, ...rest } = names;
          return text ? { ...rest, [tabId]: text } : rest;
        });
      }
      setTabEdit(null);
    },
    cancelTabName: () => setTabEdit(null),
    saveTabFolderName: (folderId) => {
      if (folderEdit?.id === folderId) void changeTabTree({ type: "folderRenamed", id: folderId, title: folderTitleFrom(folderEdit.text) }, false);
      setFolderEdit(null);
    },
    cancelTabFolderName: () => setFolderEdit(null),
  };

  return { operations, editing };
}
