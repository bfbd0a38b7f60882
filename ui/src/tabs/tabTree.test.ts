import { describe, expect, it } from "vitest";
import {
  appendToFolderAndOpen,
  dropZoneAt,
  flattenTree,
  folderIdsOf,
  folderTitleFrom,
  insertBeside,
  moveByDrop,
  moveInList,
  movePinnedTab,
  openFolderIds,
  pageDropFeedback,
  placeNode,
  reconcileTabTree,
  removeNode,
  resolveDropDepth,
  sanitizeTabTree,
  splitRows,
  stripOrientation,
  tabIdsInTree,
  tabTreeReducer,
  unwrapFolder,
  type TabTreeNode,
} from "./tabTree";

const t = (id: string): TabTreeNode => ({ id, type: "tab" });
const f = (id: string, children: TabTreeNode[], collapsed = false): TabTreeNode => ({
  id,
  type: "folder",
  title: id.toUpperCase(),
  collapsed,
  children,
});

/** A compact picture of a tree: tabs by id, folders as id[...]; collapsed folders marked with "-". */
function shape(tree: readonly TabTreeNode[]): string {
  return tree
    .map((node) => (node.type === "tab" ? node.id : `${node.id}${node.collapsed ? "-" : ""}[${shape(node.children)}]`))
    .join(" ");
}

describe("flattening and lookups", () => {
  const tree = [f("x", [t("a"), f("y", [t("b")], true)]), t("c")];

  it("shows a folder's children only while it is open", () => {
    const rows = flattenTree(tree, new Set(["x"]));
    expect(rows.map((row) => [row.node.id, row.depth, row.parentId])).toEqual([
      ["x", 0, null],
      ["a", 1, "x"],
      ["y", 1, "x"],
      ["c", 0, null],
    ]);
  });

  it("lists folders, open folders (also inside collapsed ones) and tabs in depth-first order", () => {
    const nested = [f("x", [f("y", [f("z", [t("a")])], true)]), t("b")];
    expect(folderIdsOf(nested)).toEqual(["x", "y", "z"]);
    expect(openFolderIds(nested)).toEqual(["x", "z"]);
    expect(tabIdsInTree(nested)).toEqual(["a", "b"]);
  });

  it.each([
    [0, 2, ["b", "c", "a"]],
    [2, 0, ["c", "a", "b"]],
    [1, 1, ["a", "b", "c"]],
    [3, 0, ["a", "b", "c"]],
    [0, -1, ["a", "b", "c"]],
  ])("moveInList from %i to %i", (from, to, expected) => {
    expect(moveInList(["a", "b", "c"], from, to)).toEqual(expected);
  });

  it("removes a node with its contents and reports it", () => {
    const { nodes, removed } = removeNode(tree, "y");
    expect(shape(nodes)).toBe("x[a] c");
    expect(removed?.id).toBe("y");
    expect(removeNode(tree, "nope").removed).toBeUndefined();
  });

  it("unwraps a folder in place, children first", () => {
    expect(shape(unwrapFolder(tree, "y").nodes)).toBe("x[a b] c");
    expect(unwrapFolder(tree, "c").unwrapped).toBe(false);
  });

  it("inserts beside a node and appends to a folder, opening it", () => {
    expect(shape(insertBeside(tree, "b", t("n"), false).nodes)).toBe("x[a y-[n b]] c");
    expect(insertBeside(tree, "missing", t("n"), true)).toEqual({ nodes: tree, inserted: false });
    expect(shape(appendToFolderAndOpen(tree, "y", t("n")).nodes)).toBe("x[a y[b n]] c");
    expect(appendToFolderAndOpen(tree, "c", t("n")).inserted).toBe(false);
  });
});

describe("dropZoneAt", () => {
  it.each([
    [0, 0, 100, true, "before"],
    [24, 0, 100, true, "before"],
    [25, 0, 100, true, "inside"],
    [75, 0, 100, true, "inside"],
    [76, 0, 100, true, "after"],
    [49, 0, 100, false, "before"],
    [50, 0, 100, false, "after"],
    [10, 10, 0, true, "inside"],
    [10, 10, 0, false, "after"],
    [10, 10, -5, false, "after"],
  ])("at %d of a row from %d sized %d (folder %s) is %s", (position, start, size, folder, zone) => {
    expect(dropZoneAt(position, start, size, folder)).toBe(zone);
  });
});

describe("resolveDropDepth", () => {
  it.each([
    [1, 0, 10, 0],
    [1, 0, -30, 0],
    [1, 0, 20, 2],
    [0, 1, 0, 0],
    [0, 1, 7, 1],
    [0, 1, 6, 0],
    [0, 1, 14, 1],
    [2, 2, -40, 0],
    [0, 0, -100, 0],
  ])("origin %i, row %i, %d px gives %i", (origin, row, distance, depth) => {
    expect(resolveDropDepth(origin, row, distance)).toBe(depth);
  });
});

describe("placeNode", () => {
  const flat = [t("a"), t("b"), t("c")];

  it.each([
    ["a", "c", true, "b c a"],
    ["a", "c", false, "b a c"],
    ["c", "a", false, "c a b"],
    ["c", "a", true, "a c b"],
  ])("%s %s %s at the same depth", (moving, target, after, expected) => {
    expect(shape(placeNode(flat, moving, target, 0, after as boolean).nodes)).toBe(expected);
  });

  it.each([
    ["x", "a", 2, true],
    ["x", "x", 0, true],
    ["b", "gone", 0, true],
    ["b", "x", 0, true],
  ])("hands back the very tree when %s cannot move to %s", (moving, target, depth, after) => {
    const tree = [f("x", [f("y", [t("a")])]), t("b")];
    const result = placeNode(tree, moving, target, depth, after);
    expect(result.nodes).toBe(tree);
    expect(result.parentId).toBeNull();
  });

  it("clamps the depth to one below a folder target and appends there", () => {
    const tree = [t("a"), f("x", [t("b")])];
    const result = placeNode(tree, "a", "x", 5, true);
    expect(shape(result.nodes)).toBe("x[b a]");
    expect(result.parentId).toBe("x");
  });

  it("walks up from the target to the requested depth", () => {
    const tree = [f("x", [f("y", [t("a")])]), t("b")];
    expect(shape(placeNode(tree, "b", "a", 1, true).nodes)).toBe("x[y[a] b]");
    expect(shape(placeNode(tree, "b", "a", 0, false).nodes)).toBe("b x[y[a]]");
  });
});

describe("moveByDrop", () => {
  const tree = [f("x", [t("a"), t("b")]), t("c"), t("d")];

  it("drops inside a folder as its last child", () => {
    const result = moveByDrop(tree, "c", "x", "inside", 0, 0);
    expect(shape(result.nodes)).toBe("x[a b c] d");
    expect(result.parentId).toBe("x");
  });

  it("takes a tab out of a folder with a small rightward movement", () => {
    expect(shape(moveByDrop(tree, "a", "c", "after", 1, 10).nodes)).toBe("x[b] c a d");
  });

  it("puts a root tab after the folder of a nested row, or into it with one indent", () => {
    expect(shape(moveByDrop(tree, "d", "a", "after", 0, 0).nodes)).toBe("x[a b] d c");
    expect(shape(moveByDrop(tree, "d", "a", "after", 0, 14).nodes)).toBe("x[a d b] c");
  });

  it("rejects a drop on a row that is gone", () => {
    expect(() => moveByDrop(tree, "c", "gone", "after", 0, 0)).toThrow("Drop target gone was not found");
  });
});

describe("tabTreeReducer", () => {
  const tree = [f("x", [t("a")], true), t("b"), f("y", [])];

  it("opens the folder a drop moved a node into", () => {
    expect(shape(tabTreeReducer(tree, { type: "dropped", activeId: "b", overId: "x", zone: "inside", originDepth: 0, indentDelta: 0 }))).toBe(
      "x[a b] y[]",
    );
  });

  it("hands back the very tree for a drop that changes nothing", () => {
    expect(tabTreeReducer(tree, { type: "dropped", activeId: "x", overId: "a", zone: "after", originDepth: 0, indentDelta: 20 })).toBe(tree);
    expect(tabTreeReducer(tree, { type: "dropped", activeId: "y", overId: "b", zone: "after", originDepth: 0, indentDelta: 0 })).toBe(tree);
  });

  it("leaves the tree unchanged for a drop on a vanished row", () => {
    expect(tabTreeReducer(tree, { type: "dropped", activeId: "b", overId: "gone", zone: "after", originDepth: 0, indentDelta: 0 })).toBe(tree);
  });

  it.each([
    [{ type: "moved", id: "b", folderId: "x" }, "x[a b] y[]"],
    [{ type: "moved", id: "b", targetId: "a", position: "before" }, "x-[b a] y[]"],
    [{ type: "moved", id: "a", targetId: "y", position: "after" }, "x-[] b y[] a"],
    [{ type: "moved", id: "a" }, "x-[] b y[] a"],
    [{ type: "folderUnwrapped", id: "x" }, "a b y[]"],
    [{ type: "folderToggled", id: "x" }, "x[a] b y[]"],
    [{ type: "folderExpanded", id: "x" }, "x[a] b y[]"],
    [{ type: "folderRenamed", id: "y", title: "Work" }, "x-[a] b y[]"],
  ] as const)("%j gives %s", (action, expected) => {
    expect(shape(tabTreeReducer(tree, action))).toBe(expected);
  });

  it.each([
    { type: "moved", id: "" },
    { type: "moved", id: "x", folderId: "x" },
    { type: "moved", id: "b", targetId: "b" },
    { type: "moved", id: "gone", targetId: "b" },
    { type: "moved", id: "x", targetId: "a" },
    { type: "moved", id: "b", folderId: "gone" },
    { type: "moved", id: "b", targetId: "gone" },
    { type: "folderExpanded", id: "y" },
    { type: "folderUnwrapped", id: "b" },
  ] as const)("%j changes nothing", (action) => {
    expect(tabTreeReducer(tree, action)).toBe(tree);
  });

  it("creates folders at the start and names blank titles by default", () => {
    const folder = { id: "n", type: "folder", title: folderTitleFrom("   "), collapsed: false, children: [] } as const;
    const result = tabTreeReducer(tree, { type: "folderCreated", folder: { ...folder, children: [] } });
    expect(shape(result)).toBe("n[] x-[a] b y[]");
    expect(result[0]).toMatchObject({ title: "New Folder" });
    expect(folderTitleFrom("  Work  ")).toBe("Work");
  });
});

describe("sanitizeTabTree", () => {
  it.each([
    [null, []],
    [{ id: "tab-1", type: "tab" }, []],
    ["[]", []],
    [
      [1, null, "x", [], { type: "tab" }, { type: "tab", id: 3 }, { type: "window", id: "w" }, { type: "tab", id: "tab-1", title: "kept out" }],
      [{ id: "tab-1", type: "tab" }],
    ],
    [
      [{ type: "folder", id: "f", title: "Work", collapsed: "yes", children: "none" }],
      [{ id: "f", type: "folder", title: "Work", collapsed: false, children: [] }],
    ],
    [[{ type: "folder", id: "f", title: 7, children: [] }], []],
  ])("%j becomes %j", (input, expected) => {
    expect(sanitizeTabTree(input)).toEqual(expected);
  });

  it("gives folders without a text id a fresh one", () => {
    const [folder] = sanitizeTabTree([{ type: "folder", id: 12, title: "Work", collapsed: true, children: [{ type: "tab", id: "tab-2" }] }]);
    expect(folder).toMatchObject({ type: "folder", title: "Work", collapsed: true, children: [{ id: "tab-2", type: "tab" }] });
    expect(folder?.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("does not overflow the stack on absurdly deep stored trees", () => {
    let deep: unknown = [{ type: "tab", id: "tab-1" }];
    for (let level = 0; level < 50_000; level += 1) deep = [{ type: "folder", id: `f${level}`, title: "x", children: deep }];
    const tree = sanitizeTabTree(deep);
    // The tab lost with the cut-off levels comes back at the root through reconciliation.
    expect(tabIdsInTree(reconcileTabTree(tree, [{ id: "tab-1" }]))).toEqual(["tab-1"]);
  });
});

describe("reconcileTabTree", () => {
  it("keeps the first leaf of each window tab, drops others, keeps folders and appends new tabs", () => {
    const tree = [f("x", [t("tab-1"), t("tab-closed")]), t("tab-1"), t("tab-2"), f("y", [t("tab-2")])];
    const result = reconcileTabTree(tree, [{ id: "tab-2" }, { id: "tab-3" }, { id: "tab-1" }]);
    expect(shape(result)).toBe("x[tab-1] tab-2 y[] tab-3");
  });

  it("repairs a tree whose folders share an id without losing tabs", () => {
    const tree = [f("x", [t("tab-1")]), f("x", [t("tab-2"), t("tab-2")])];
    expect(tabIdsInTree(reconcileTabTree(tree, [{ id: "tab-1" }, { id: "tab-2" }]))).toEqual(["tab-1", "tab-2"]);
  });
});

describe("movePinnedTab", () => {
  it.each([
    [["a", "b", "c"], "a", "c", true, ["b", "c", "a"]],
    [["a", "b", "c"], "a", "c", false, ["b", "a", "c"]],
    [["a", "b", "c"], "c", null, true, ["a", "b", "c"]],
    [["a", "b", "c"], "a", null, true, ["b", "c", "a"]],
    [["a", "b", "c"], "z", "a", false, ["a", "b", "c"]],
    [["a", "b", "c"], "b", "b", false, ["a", "b", "c"]],
    [["a", "b", "c"], "b", "z", false, ["a", "b", "c"]],
  ])("%j moving %s to %s (after %s)", (pinned, moving, target, after, expected) => {
    expect(movePinnedTab(pinned, moving, target, after)).toEqual(expected);
  });

  it("hands back the very list when nothing moves", () => {
    const pinned = ["a", "b"];
    expect(movePinnedTab(pinned, "z", null, true)).toBe(pinned);
    expect(movePinnedTab(pinned, "a", "gone", true)).toBe(pinned);
  });
});

describe("strip and page feedback", () => {
  it.each([
    ["top", "horizontal"],
    ["bottom", "horizontal"],
    ["left", "vertical"],
    ["right", "vertical"],
  ])("%s strips are %s", (position, orientation) => {
    expect(stripOrientation(position)).toBe(orientation);
  });

  it.each([
    [true, true, "invalid"],
    [false, true, "split"],
    [true, false, null],
  ])("folder %s over page %s gives %s", (folder, over, expected) => {
    expect(pageDropFeedback(folder, over)).toBe(expected);
  });
});

describe("splitRows", () => {
  const tree = [t("a"), f("x", [t("b")], true), t("c")];
  const visible = flattenTree(tree, new Set(openFolderIds(tree)));
  const all = flattenTree(tree, new Set(folderIdsOf(tree)));
  const picture = (rows: ReturnType<typeof splitRows>) =>
    rows.map((row) => (row.type === "single" ? row.row.node.id : `${row.first.node.id}|${row.second.node.id}@${row.depth}`));

  it.each([
    [null, ["a", "x", "c"]],
    [{ firstTabId: "a", secondTabId: "a" }, ["a", "x", "c"]],
    [{ firstTabId: "a", secondTabId: "gone" }, ["a", "x", "c"]],
    [{ firstTabId: "c", secondTabId: "a" }, ["c|a@0", "x"]],
    [{ firstTabId: "b", secondTabId: "c" }, ["a", "x", "b|c@0"]],
    [{ firstTabId: "a", secondTabId: "b" }, ["a|b@0", "x", "c"]],
  ])("%j", (split, expected) => {
    expect(picture(splitRows(visible, all, split))).toEqual(expected);
  });
});
