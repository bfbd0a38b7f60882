// The tab tree: the sidebar's folders and tab leaves over the back end's flat tab list. The generic
// operations here also serve the bookmark tree; none of them changes its input.

export interface TabTreeFolder {
  id: string;
  type: "folder";
  title: string;
  collapsed: boolean;
  children: TabTreeNode[];
}

export interface TabTreeTab {
  id: string;
  type: "tab";
}

export type TabTreeNode = TabTreeFolder | TabTreeTab;

/** What every tree the generic operations work on is made of. */
export interface TreeNode {
  id: string;
  type: string;
}

export interface TreeEntry<N extends TreeNode = TabTreeNode> {
  node: N;
  depth: number;
  parentId: string | null;
}

export type DropZone = "before" | "after" | "inside";
export type StripOrientation = "horizontal" | "vertical";

export const newFolderTitle = "New Folder";

/** The droppable at the end of the pinned-tabs row. */
export const pinnedTabsEnd = "__pinned_tabs_end__";

/** Folders deeper than this in stored data are not kept; their tabs return at the root. */
export const maxStoredTreeDepth = 100;

export function isFolderNode<N extends TreeNode>(node: N): boolean {
  return node.type === "folder" && Array.isArray((node as { children?: unknown }).children);
}

function childrenOf<N extends TreeNode>(node: N): N[] | undefined {
  return isFolderNode(node) ? (node as unknown as { children: N[] }).children : undefined;
}

function withChildren<N extends TreeNode>(node: N, children: N[]): N {
  return { ...node, children } as N;
}

export function flattenTree<N extends TreeNode>(tree: readonly N[], openIds: ReadonlySet<string>): TreeEntry<N>[] {
  const rows: TreeEntry<N>[] = [];
  const walk = (list: readonly N[], depth: number, parentId: string | null) => {
    for (const node of list) {
      rows.push({ node, depth, parentId });
      const children = childrenOf(node);
      if (children && openIds.has(node.id)) walk(children, depth + 1, node.id);
    }
  };
  walk(tree, 0, null);
  return rows;
}

export function findTreeEntry<N extends TreeNode>(tree: readonly N[], id: string): TreeEntry<N> | undefined {
  const search = (list: readonly N[], depth: number, parentId: string | null): TreeEntry<N> | undefined => {
    for (const node of list) {
      if (node.id === id) return { node, depth, parentId };
      const children = childrenOf(node);
      const found = children && search(children, depth + 1, node.id);
      if (found) return found;
    }
    return undefined;
  };
  return search(tree, 0, null);
}

export function findTreeNode<N extends TreeNode>(tree: readonly N[], id: string): N | undefined {
  return findTreeEntry(tree, id)?.node;
}

export function updateNode<N extends TreeNode>(tree: readonly N[], id: string, update: (node: N) => N): N[] {
  return tree.map((node) => {
    if (node.id === id) return update(node);
    const children = childrenOf(node);
    return children ? withChildren(node, updateNode(children, id, update)) : node;
  });
}

export function removeNode<N extends TreeNode>(tree: readonly N[], id: string): { nodes: N[]; removed: N | undefined } {
  let removed: N | undefined;
  const prune = (list: readonly N[]): N[] => {
    const kept: N[] = [];
    for (const node of list) {
      if (node.id === id) {
        removed ??= node;
        continue;
      }
      const children = childrenOf(node);
      kept.push(children ? withChildren(node, prune(children)) : node);
    }
    return kept;
  };
  const nodes = prune(tree);
  return { nodes, removed };
}

export function containsNode<N extends TreeNode>(node: N, id: string): boolean {
  if (node.id === id) return true;
  return (childrenOf(node) ?? []).some((child) => containsNode(child, id));
}

/** Operations that change nothing hand back their very input, so callers can tell by identity. */
function same<T>(list: readonly T[]): T[] {
  return list as T[];
}

export function moveInList<T>(list: readonly T[], from: number, to: number): T[] {
  if (from === to || from < 0 || to < 0 || from >= list.length || to >= list.length) return same(list);
  const moved = [...list];
  const [item] = moved.splice(from, 1);
  moved.splice(to, 0, item as T);
  return moved;
}

export function allFolders<N extends TreeNode>(tree: readonly N[]): N[] {
  const folders: N[] = [];
  const walk = (list: readonly N[]) => {
    for (const node of list) {
      const children = childrenOf(node);
      if (children) {
        folders.push(node);
        walk(children);
      }
    }
  };
  walk(tree);
  return folders;
}

export function folderIdsOf<N extends TreeNode>(tree: readonly N[]): string[] {
  return allFolders(tree).map((folder) => folder.id);
}

export function openFolderIds(tree: readonly TabTreeNode[]): string[] {
  return (allFolders(tree) as TabTreeFolder[]).filter((folder) => !folder.collapsed).map((folder) => folder.id);
}

export function tabIdsInTree(tree: readonly TabTreeNode[]): string[] {
  return flattenTree(tree, new Set(folderIdsOf(tree)))
    .filter((entry) => entry.node.type === "tab")
    .map((entry) => entry.node.id);
}

export function appendToFolder<N extends TreeNode>(
  tree: readonly N[],
  folderId: string,
  node: N,
): { nodes: N[]; inserted: boolean } {
  let inserted = false;
  const walk = (list: readonly N[]): N[] =>
    list.map((current) => {
      const children = childrenOf(current);
      if (!children || inserted) return current;
      if (current.id === folderId) {
        inserted = true;
        return withChildren(current, [...children, node]);
      }
      return withChildren(current, walk(children));
    });
  const nodes = walk(tree);
  return inserted ? { nodes, inserted } : { nodes: same(tree), inserted };
}

export function appendToFolderAndOpen(
  tree: readonly TabTreeNode[],
  folderId: string,
  node: TabTreeNode,
): { nodes: TabTreeNode[]; inserted: boolean } {
  const result = appendToFolder(tree, folderId, node);
  if (!result.inserted) return result;
  return { nodes: setFolderCollapsed(result.nodes, folderId, () => false), inserted: true };
}

export function insertBeside<N extends TreeNode>(
  tree: readonly N[],
  targetId: string,
  node: N,
  after: boolean,
): { nodes: N[]; inserted: boolean } {
  let inserted = false;
  const walk = (list: readonly N[]): N[] => {
    const index = list.findIndex((current) => current.id === targetId);
    if (index >= 0) {
      inserted = true;
      const result = [...list];
      result.splice(index + (after ? 1 : 0), 0, node);
      return result;
    }
    return list.map((current) => {
      const children = childrenOf(current);
      return children && !inserted ? withChildren(current, walk(children)) : current;
    });
  };
  const nodes = walk(tree);
  return inserted ? { nodes, inserted } : { nodes: same(tree), inserted };
}

export function unwrapFolder<N extends TreeNode>(tree: readonly N[], folderId: string): { nodes: N[]; unwrapped: boolean } {
  let unwrapped = false;
  const walk = (list: readonly N[]): N[] => {
    const index = list.findIndex((node) => node.id === folderId && isFolderNode(node));
    if (index >= 0) {
      unwrapped = true;
      const result = [...list];
      result.splice(index, 1, ...(childrenOf(list[index] as N) ?? []));
      return result;
    }
    return list.map((node) => {
      const children = childrenOf(node);
      return children && !unwrapped ? withChildren(node, walk(children)) : node;
    });
  };
  const nodes = walk(tree);
  return unwrapped ? { nodes, unwrapped } : { nodes: same(tree), unwrapped };
}

export function setFolderCollapsed(
  tree: readonly TabTreeNode[],
  folderId: string,
  collapsed: (wasCollapsed: boolean) => boolean,
): TabTreeNode[] {
  return updateNode(tree, folderId, (node) =>
    node.type === "folder" ? { ...node, collapsed: collapsed(node.collapsed) } : node,
  );
}

/** Where along a row a dragged item's centre falls: folders take the middle half as "inside". */
export function dropZoneAt(position: number, start: number, size: number, isFolder: boolean): DropZone {
  const fraction = size > 0 ? (position - start) / size : 0.5;
  if (isFolder) {
    if (fraction < 0.25) return "before";
    if (fraction > 0.75) return "after";
    return "inside";
  }
  return fraction < 0.5 ? "before" : "after";
}

/** The depth a drop asks for: one level per 14 px of sideways movement from the origin depth. */
export function resolveDropDepth(originDepth: number, dropRowDepth: number, distance: number): number {
  if (dropRowDepth < originDepth && distance < 20) return dropRowDepth;
  return Math.max(0, originDepth + Math.round(distance / 14));
}

function insertIntoList<N extends TreeNode>(
  tree: readonly N[],
  parentId: string | null,
  anchorId: string,
  node: N,
  after: boolean,
): N[] | undefined {
  const place = (list: readonly N[]): N[] => {
    const result = [...list];
    const index = result.findIndex((current) => current.id === anchorId);
    if (index < 0) result.push(node);
    else result.splice(index + (after ? 1 : 0), 0, node);
    return result;
  };
  if (parentId === null) return place(tree);
  const parent = findTreeNode(tree, parentId);
  if (!parent || !isFolderNode(parent)) return undefined;
  return updateNode(tree, parentId, (folder) => withChildren(folder, place(childrenOf(folder) ?? [])));
}

/** Moves node `movingId` beside (or into) `targetId` at the requested depth. */
export function placeNode<N extends TreeNode>(
  tree: readonly N[],
  movingId: string,
  targetId: string,
  depth: number,
  after: boolean,
): { nodes: N[]; parentId: string | null } {
  const moving = findTreeEntry(tree, movingId);
  const target = findTreeEntry(tree, targetId);
  const unchanged = { nodes: same(tree), parentId: moving?.parentId ?? null };
  if (!moving || !target || targetId === movingId || containsNode(moving.node, targetId)) return unchanged;

  const targetIsFolder = isFolderNode(target.node);
  const clamped = Math.min(Math.max(depth, 0), target.depth + (targetIsFolder ? 1 : 0));

  if (moving.parentId === target.parentId && clamped === moving.depth) {
    const list = moving.parentId === null ? tree : (childrenOf(findTreeNode(tree, moving.parentId) as N) ?? []);
    const from = list.findIndex((node) => node.id === movingId);
    const to = list.findIndex((node) => node.id === targetId);
    const destination = Math.min(Math.max(to + (after ? 1 : 0) - (from < to ? 1 : 0), 0), list.length - 1);
    const reordered = moveInList(list, from, destination);
    if (reordered === list) return unchanged;
    const nodes =
      moving.parentId === null ? reordered : updateNode(tree, moving.parentId, (folder) => withChildren(folder, reordered));
    return { nodes, parentId: moving.parentId };
  }

  const rest = removeNode(tree, movingId).nodes;
  if (targetIsFolder && clamped === target.depth + 1) {
    const { nodes, inserted } = appendToFolder(rest, targetId, moving.node);
    return inserted ? { nodes, parentId: targetId } : unchanged;
  }

  let anchor = findTreeEntry(rest, targetId);
  while (anchor && anchor.depth > clamped) {
    if (anchor.parentId === null) return unchanged;
    anchor = findTreeEntry(rest, anchor.parentId);
  }
  if (!anchor) return unchanged;
  const nodes = insertIntoList(rest, anchor.parentId, anchor.node.id, moving.node, after);
  return nodes ? { nodes, parentId: anchor.parentId } : unchanged;
}

/** Applies a drop of `movingId` on row `dropRowId`; a row that has vanished is an error. */
export function moveByDrop<N extends TreeNode>(
  tree: readonly N[],
  movingId: string,
  dropRowId: string,
  zone: DropZone,
  originDepth: number,
  indentDistance: number,
): { nodes: N[]; parentId: string | null } {
  const row = findTreeEntry(tree, dropRowId);
  if (!row) throw new Error(`Drop target ${dropRowId} was not found`);
  if (zone === "inside" && isFolderNode(row.node)) {
    return placeNode(tree, movingId, dropRowId, row.depth + 1, true);
  }
  return placeNode(
    tree,
    movingId,
    dropRowId,
    resolveDropDepth(originDepth, row.depth, indentDistance),
    zone !== "before",
  );
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Turns any parsed JSON into a tab tree, keeping only what has the right shape. */
export function sanitizeTabTree(value: unknown, depth = 0): TabTreeNode[] {
  if (!Array.isArray(value) || depth >= maxStoredTreeDepth) return [];
  const nodes: TabTreeNode[] = [];
  for (const item of value) {
    if (!isRecord(item)) continue;
    if (item.type === "folder" && typeof item.title === "string") {
      nodes.push({
        id: typeof item.id === "string" ? item.id : crypto.randomUUID(),
        type: "folder",
        title: item.title,
        collapsed: item.collapsed === true,
        children: sanitizeTabTree(item.children, depth + 1),
      });
    } else if (item.type === "tab" && typeof item.id === "string") {
      nodes.push({ id: item.id, type: "tab" });
    }
  }
  return nodes;
}

/** Makes the tree's tab leaves exactly the window's tabs, each once; new tabs go to the end. */
export function reconcileTabTree(tree: readonly TabTreeNode[], tabs: readonly { id: string }[]): TabTreeNode[] {
  const windowTabs = new Set(tabs.map((tab) => tab.id));
  const met = new Set<string>();
  const walk = (list: readonly TabTreeNode[]): TabTreeNode[] => {
    const kept: TabTreeNode[] = [];
    for (const node of list) {
      if (node.type === "folder") {
        kept.push({ ...node, children: walk(node.children) });
      } else if (windowTabs.has(node.id) && !met.has(node.id)) {
        met.add(node.id);
        kept.push(node);
      }
    }
    return kept;
  };
  const nodes = walk(tree);
  for (const tab of tabs) {
    if (!met.has(tab.id)) {
      met.add(tab.id);
      nodes.push({ id: tab.id, type: "tab" });
    }
  }
  return nodes;
}

export function movePinnedTab(
  pinned: readonly string[],
  movingId: string,
  targetId: string | null,
  after: boolean,
): string[] {
  if (!pinned.includes(movingId) || movingId === targetId) return same(pinned);
  const rest = pinned.filter((id) => id !== movingId);
  if (targetId === null) return [...rest, movingId];
  const index = rest.indexOf(targetId);
  if (index < 0) return same(pinned);
  rest.splice(index + (after ? 1 : 0), 0, movingId);
  return rest;
}

export function stripOrientation(tabPosition: string): StripOrientation {
  return tabPosition === "top" || tabPosition === "bottom" ? "horizontal" : "vertical";
}

/** What dropping over the page area would do: tabs split the view, folders cannot go there. */
export function pageDropFeedback(draggingFolder: boolean, overPageArea: boolean): "invalid" | "split" | null {
  if (!overPageArea) return null;
  return draggingFolder ? "invalid" : "split";
}

export interface SplitPair {
  firstTabId: string;
  secondTabId: string;
}

export type SidebarRow =
  | { type: "single"; row: TreeEntry }
  | { type: "split"; first: TreeEntry; second: TreeEntry; depth: number };

/** The visible rows, with the two tabs of a split view merged into one row at the first one's place. */
export function splitRows(
  visibleRows: readonly TreeEntry[],
  allRows: readonly TreeEntry[],
  split: SplitPair | null | undefined,
): SidebarRow[] {
  const singles = (): SidebarRow[] => visibleRows.map((row) => ({ type: "single", row }));
  if (!split || split.firstTabId === split.secondTabId) return singles();
  const isSplitTab = (entry: TreeEntry, id: string) => entry.node.type === "tab" && entry.node.id === id;
  const first = allRows.find((entry) => isSplitTab(entry, split.firstTabId));
  const second = allRows.find((entry) => isSplitTab(entry, split.secondTabId));
  const place = visibleRows.find((entry) => isSplitTab(entry, split.firstTabId) || isSplitTab(entry, split.secondTabId));
  if (!first || !second || !place) return singles();
  const rows: SidebarRow[] = [];
  for (const row of visibleRows) {
    if (row === place) rows.push({ type: "split", first, second, depth: place.depth });
    else if (!isSplitTab(row, split.firstTabId) && !isSplitTab(row, split.secondTabId)) rows.push({ type: "single", row });
  }
  return rows;
}

export type TabTreeAction =
  | { type: "replaced"; nodes: TabTreeNode[] }
  | { type: "folderCreated"; folder: TabTreeFolder }
  | { type: "folderRenamed"; id: string; title: string }
  | { type: "folderToggled"; id: string }
  | { type: "folderExpanded"; id: string }
  | { type: "folderUnwrapped"; id: string }
  | { type: "dropped"; activeId: string; overId: string; zone: DropZone; originDepth: number; indentDelta: number }
  | { type: "moved"; id: string; targetId?: string; folderId?: string; position?: "before" | "after" };

/** A new folder as the sidebar creates it. */
export function newTabFolder(): TabTreeFolder {
  return { id: crypto.randomUUID(), type: "folder", title: newFolderTitle, collapsed: false, children: [] };
}

/** The title a rename stores: the trimmed text, or the default name when it is blank. */
export function folderTitleFrom(text: string): string {
  return text.trim() || newFolderTitle;
}

export function tabTreeReducer(tree: TabTreeNode[], action: TabTreeAction): TabTreeNode[] {
  switch (action.type) {
    case "replaced":
      return action.nodes;
    case "folderCreated":
      return [action.folder, ...tree];
    case "folderRenamed":
      return findTreeNode(tree, action.id)?.type === "folder"
        ? updateNode(tree, action.id, (node) => (node.type === "folder" ? { ...node, title: action.title } : node))
        : tree;
    case "folderToggled":
      return findTreeNode(tree, action.id)?.type === "folder" ? setFolderCollapsed(tree, action.id, (was) => !was) : tree;
    case "folderExpanded": {
      const folder = findTreeNode(tree, action.id);
      return folder?.type === "folder" && folder.collapsed ? setFolderCollapsed(tree, action.id, () => false) : tree;
    }
    case "folderUnwrapped": {
      const { nodes, unwrapped } = unwrapFolder(tree, action.id);
      return unwrapped ? nodes : tree;
    }
    case "dropped": {
      // The drag handlers check the row before dispatching; a row that vanished in between
      // leaves the tree as it was rather than breaking the render.
      if (!findTreeEntry(tree, action.overId)) return tree;
      const { nodes, parentId } = moveByDrop(
        tree,
        action.activeId,
        action.overId,
        action.zone,
        action.originDepth,
        action.indentDelta,
      );
      if (nodes === tree) return tree;
      const parent = parentId === null ? undefined : findTreeNode(nodes, parentId);
      return parent?.type === "folder" && parent.collapsed ? setFolderCollapsed(nodes, parent.id, () => false) : nodes;
    }
    case "moved":
      return moveTreeNode(tree, action);
  }
}

function moveTreeNode(tree: TabTreeNode[], action: Extract<TabTreeAction, { type: "moved" }>): TabTreeNode[] {
  const { id, targetId, folderId } = action;
  if (!id || id === targetId || id === folderId) return tree;
  const moving = findTreeNode(tree, id);
  if (!moving) return tree;
  const destination = folderId || targetId;
  if (destination && containsNode(moving, destination)) return tree;
  const rest = removeNode(tree, id).nodes;
  if (folderId) {
    const { nodes, inserted } = appendToFolderAndOpen(rest, folderId, moving);
    return inserted ? nodes : tree;
  }
  if (targetId) {
    const { nodes, inserted } = insertBeside(rest, targetId, moving, action.position === "after");
    return inserted ? nodes : tree;
  }
  return [...rest, moving];
}
