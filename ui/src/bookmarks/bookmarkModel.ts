import type { BookmarkFolder, BookmarkLink, BookmarkNode } from "../bridge/types";
import { appendToFolder, findTreeEntry, maxStoredTreeDepth, moveByDrop, removeNode, updateNode, type DropZone } from "../tabs/tabTree";

export interface BookmarkState {
  nodes: BookmarkNode[];
  /** Open folders, in the order they were opened. */
  expandedFolderIds: string[];
  /** True once the tree came from its source (the back end, or local storage without one). */
  loaded: boolean;
}

export function initialBookmarkState(nodes: BookmarkNode[]): BookmarkState {
  return { nodes, expandedFolderIds: [], loaded: false };
}

/** A folder as the bookmarks manager creates it. */
export function newBookmarkFolder(): BookmarkFolder {
  return { id: crypto.randomUUID(), type: "folder", title: "New Folder", children: [] };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Turns old local-storage bookmark data into bookmark nodes, dropping what it cannot use. */
export function parseLegacyBookmarks(value: unknown, depth = 0): BookmarkNode[] {
  if (!Array.isArray(value) || depth >= maxStoredTreeDepth) return [];
  const nodes: BookmarkNode[] = [];
  for (const item of value) {
    if (!isRecord(item)) continue;
    const id = typeof item.id === "string" ? item.id : undefined;
    if (item.type === "folder") {
      if (typeof item.title !== "string") continue;
      nodes.push({
        type: "folder",
        id: id ?? crypto.randomUUID(),
        title: item.title,
        children: parseLegacyBookmarks(item.children, depth + 1),
      });
    } else if (typeof item.title === "string" && typeof item.url === "string") {
      const bookmark: BookmarkLink = {
        type: "bookmark",
        id: id ?? crypto.randomUUID(),
        title: item.title,
        url: item.url,
        description: typeof item.description === "string" ? item.description : "",
      };
      if (typeof item.favicon === "string") bookmark.favicon = item.favicon;
      nodes.push(bookmark);
    }
  }
  return nodes;
}

/** The first bookmark, depth first, whose address is exactly the given one. */
export function findBookmarkByUrl(nodes: readonly BookmarkNode[], url: string): BookmarkLink | undefined {
  for (const node of nodes) {
    if (node.type === "bookmark") {
      if (node.url === url) return node;
    } else {
      const found = findBookmarkByUrl(node.children, url);
      if (found) return found;
    }
  }
  return undefined;
}

/** The bookmarks matching a search; a folder whose title matches is kept whole. */
export function filterBookmarks(nodes: BookmarkNode[], query: string): BookmarkNode[] {
  if (query === "") return nodes;
  const needle = query.toLowerCase();
  const filter = (list: readonly BookmarkNode[]): BookmarkNode[] => {
    const kept: BookmarkNode[] = [];
    for (const node of list) {
      if (node.type === "bookmark") {
        const text = `${node.title} ${node.url} ${node.description ?? ""}`.toLowerCase();
        if (text.includes(needle)) kept.push(node);
      } else if (node.title.toLowerCase().includes(needle)) {
        kept.push(node);
      } else {
        const children = filter(node.children);
        if (children.length > 0) kept.push({ ...node, children });
      }
    }
    return kept;
  };
  return filter(nodes);
}

/** The open folders followed by the new, non-empty ids; the same list when none is new. */
export function addOpenFolders(openIds: string[], ...ids: (string | null | undefined)[]): string[] {
  const added: string[] = [];
  for (const id of ids) {
    if (id && !openIds.includes(id) && !added.includes(id)) added.push(id);
  }
  return added.length === 0 ? openIds : [...openIds, ...added];
}

export type BookmarkAction =
  | { type: "loaded"; nodes?: BookmarkNode[] }
  | { type: "replaced"; nodes: BookmarkNode[] }
  | { type: "added"; node: BookmarkNode; parentId?: string | null }
  | { type: "bookmarkEdited"; id: string; title: string; url: string; description: string }
  | { type: "folderRenamed"; id: string; title: string }
  | { type: "removed"; id: string }
  | { type: "moved"; activeId: string; overId: string; zone: DropZone; originDepth: number; horizontalDelta: number }
  | { type: "folderExpanded"; id: string }
  | { type: "folderToggled"; id: string };

export function bookmarkReducer(state: BookmarkState, action: BookmarkAction): BookmarkState {
  switch (action.type) {
    case "loaded":
      return { ...state, nodes: action.nodes ?? state.nodes, loaded: true };
    case "replaced":
      return { ...state, nodes: action.nodes };
    case "added": {
      const { node, parentId } = action;
      let nodes: BookmarkNode[];
      if (parentId) {
        const result = appendToFolder(state.nodes, parentId, node);
        if (!result.inserted) return state;
        nodes = result.nodes;
      } else {
        nodes = [node, ...state.nodes];
      }
      const expandedFolderIds = addOpenFolders(state.expandedFolderIds, parentId, node.type === "folder" ? node.id : null);
      return { ...state, nodes, expandedFolderIds };
    }
    case "bookmarkEdited":
      return {
        ...state,
        nodes: updateNode(state.nodes, action.id, (node) =>
          node.type === "bookmark" ? { ...node, title: action.title, url: action.url, description: action.description } : node,
        ),
      };
    case "folderRenamed":
      return {
        ...state,
        nodes: updateNode(state.nodes, action.id, (node) => (node.type === "folder" ? { ...node, title: action.title } : node)),
      };
    case "removed":
      return { ...state, nodes: removeNode(state.nodes, action.id).nodes };
    case "moved": {
      // A drop row that vanished before the drop landed changes nothing.
      if (!findTreeEntry(state.nodes, action.overId)) return state;
      const { nodes, parentId } = moveByDrop(
        state.nodes,
        action.activeId,
        action.overId,
        action.zone,
        action.originDepth,
        action.horizontalDelta,
      );
      return { ...state, nodes, expandedFolderIds: addOpenFolders(state.expandedFolderIds, parentId) };
    }
    case "folderExpanded": {
      const expandedFolderIds = addOpenFolders(state.expandedFolderIds, action.id);
      return expandedFolderIds === state.expandedFolderIds ? state : { ...state, expandedFolderIds };
    }
    case "folderToggled":
      return {
        ...state,
        expandedFolderIds: state.expandedFolderIds.includes(action.id)
          ? state.expandedFolderIds.filter((id) => id !== action.id)
          : [...state.expandedFolderIds, action.id],
      };
  }
}
