import { containsNode, findTreeEntry, flattenTree, folderIdsOf, removeNode, updateNode } from "../tabs/tabTree";

export interface DemoNode {
  id: string;
  title: string;
  kind: "folder" | "file";
  /** The generic tree operations key on `type`; it mirrors `kind`. */
  type: "folder" | "file";
  children?: DemoNode[];
}

const file = (id: string, title: string): DemoNode => ({ id, title, kind: "file", type: "file" });
const folder = (id: string, title: string, children: DemoNode[]): DemoNode => ({
  id,
  title,
  kind: "folder",
  type: "folder",
  children,
});

export const demoTree: readonly DemoNode[] = [
  folder("projects", "Projects", [
    folder("atlas", "Atlas redesign", [
      file("brief", "product-brief.md"),
      folder("research", "Research", [file("interviews", "interviews.md"), file("survey", "survey-results.csv")]),
      file("mockups", "mockups.fig"),
    ]),
    folder("garden", "Garden planner", [file("catalog", "plant-catalog.json"), file("notes", "notes.md")]),
  ]),
  folder("writing", "Writing", [file("shape", "the-shape-of-things.md"), folder("ideas", "Ideas", [file("seeds", "seeds.md")])]),
  file("welcome", "welcome.txt"),
];

/** Every folder of the starting tree: the demo opens with all of them open. */
export const initialOpenFolders: readonly string[] = folderIdsOf(demoTree);

function insertRelative(list: readonly DemoNode[], targetId: string, node: DemoNode, after: boolean): DemoNode[] {
  const result = [...list];
  const index = result.findIndex((current) => current.id === targetId);
  if (index < 0) result.push(node);
  else result.splice(index + (after ? 1 : 0), 0, node);
  return result;
}

function placeInList(tree: readonly DemoNode[], parentId: string | null, targetId: string, node: DemoNode, after: boolean) {
  if (parentId === null) return insertRelative(tree, targetId, node, after);
  return updateNode(tree, parentId, (parent) => ({
    ...parent,
    children: insertRelative(parent.children ?? [], targetId, node, after),
  }));
}

/**
 * Moves a dragged row next to the row it was dropped on, at the requested depth clamped to the
 * target's depth; a node never becomes a child of the row it is dropped on.
 */
export function moveDemoNode(
  tree: readonly DemoNode[],
  draggedId: string,
  targetId: string,
  requestedDepth: number,
  after: boolean,
): DemoNode[] {
  const dragged = findTreeEntry(tree, draggedId);
  const target = findTreeEntry(tree, targetId);
  if (!dragged || !target || containsNode(dragged.node, targetId)) return tree as DemoNode[];

  const rest = removeNode(tree, draggedId).nodes;
  if (dragged.parentId === target.parentId && requestedDepth === dragged.depth) {
    return placeInList(rest, dragged.parentId, targetId, dragged.node, after);
  }

  const depth = Math.min(Math.max(requestedDepth, 0), target.depth);
  if (depth === 0) return placeInList(rest, null, targetId, dragged.node, after);

  const rows = flattenTree(rest, new Set(folderIdsOf(rest)));
  const targetIndex = rows.findIndex((row) => row.node.id === targetId);
  let parentId: string | null = null;
  for (let index = targetIndex; index >= 0; index -= 1) {
    const row = rows[index];
    if (row && row.depth === depth - 1 && row.node.kind === "folder") {
      parentId = row.node.id;
      break;
    }
  }
  if (parentId === null) return tree as DemoNode[];
  return placeInList(rest, parentId, targetId, dragged.node, after);
}
