import { describe, expect, it } from "vitest";
import type { BookmarkLink, BookmarkNode } from "../bridge/types";
import {
  addOpenFolders,
  bookmarkReducer,
  filterBookmarks,
  findBookmarkByUrl,
  initialBookmarkState,
  parseLegacyBookmarks,
  type BookmarkState,
} from "./bookmarkModel";

const link = (id: string, title: string, url: string, description = ""): BookmarkLink => ({
  type: "bookmark",
  id,
  title,
  url,
  description,
});
const folder = (id: string, title: string, children: BookmarkNode[]): BookmarkNode => ({ type: "folder", id, title, children });

const ids = (nodes: readonly BookmarkNode[]): string =>
  nodes.map((node) => (node.type === "folder" ? `${node.id}[${ids(node.children)}]` : node.id)).join(" ");

describe("parseLegacyBookmarks", () => {
  it.each([
    [null, []],
    [{ title: "x", url: "y" }, []],
    [[1, "x", null, [], { title: 1, url: "u" }, { title: "t" }, { type: "folder", title: 5, children: [] }], []],
    [
      [{ id: "b1", title: "News", url: "https://news.example/", description: 4, favicon: "data:image/png;base64,AA==" }],
      [{ type: "bookmark", id: "b1", title: "News", url: "https://news.example/", description: "", favicon: "data:image/png;base64,AA==" }],
    ],
    [
      [{ type: "folder", id: "f1", title: "Work", children: [{ id: "b2", title: "Mail", url: "https://mail.example/", description: "inbox" }, 7] }],
      [{ type: "folder", id: "f1", title: "Work", children: [{ type: "bookmark", id: "b2", title: "Mail", url: "https://mail.example/", description: "inbox" }] }],
    ],
    [[{ type: "folder", id: "f2", title: "Empty", children: "none" }], [{ type: "folder", id: "f2", title: "Empty", children: [] }]],
  ])("%j gives %j", (input, expected) => {
    expect(parseLegacyBookmarks(input)).toEqual(expected);
  });

  it("gives an untyped bookmark without an id a fresh id, an empty description and no favicon", () => {
    const [node] = parseLegacyBookmarks([{ title: "Docs", url: "https://docs.example/" }]);
    expect(node).toMatchObject({ type: "bookmark", title: "Docs", url: "https://docs.example/", description: "" });
    expect(node && "favicon" in node).toBe(false);
    expect(node?.id).toMatch(/^[0-9a-f-]{36}$/);
  });
});

describe("findBookmarkByUrl and filterBookmarks", () => {
  const tree = [
    folder("f1", "Reading", [link("b1", "Long read", "https://example.com/article"), link("b2", "Recipes", "https://food.example/")]),
    folder("f2", "Tools", [link("b3", "Editor", "https://edit.example/", "for long texts"), link("b4", "Maps", "https://maps.example/")]),
    link("b5", "Example", "https://example.com"),
  ];

  it.each([
    ["https://example.com", "b5"],
    ["https://example.com/", undefined],
    ["https://maps.example/", "b4"],
  ])("finds %s as %s", (url, id) => {
    expect(findBookmarkByUrl(tree, url)?.id).toBe(id);
  });

  it.each([
    ["", "f1[b1 b2] f2[b3 b4] b5"],
    ["reading", "f1[b1 b2]"],
    ["long", "f1[b1] f2[b3]"],
    ["example.com", "f1[b1] b5"],
    ["nothing", ""],
  ])("query %j keeps %s", (query, expected) => {
    expect(ids(filterBookmarks(tree, query))).toBe(expected);
  });

  it("gives the same tree back for an empty query", () => {
    expect(filterBookmarks(tree, "")).toBe(tree);
  });
});

describe("addOpenFolders", () => {
  it.each([
    [["a"], ["b", "", null, "a", "b", "c"], ["a", "b", "c"]],
    [["a"], [null, "a"], ["a"]],
  ])("%j plus %j gives %j", (open, added, expected) => {
    expect(addOpenFolders(open, ...added)).toEqual(expected);
  });

  it("returns the very same list when nothing is new", () => {
    const open = ["a"];
    expect(addOpenFolders(open, "a", null)).toBe(open);
  });
});

describe("bookmarkReducer", () => {
  const start: BookmarkState = {
    nodes: [folder("f1", "Work", [link("b1", "Mail", "https://mail.example/")]), link("b2", "News", "https://news.example/")],
    expandedFolderIds: [],
    loaded: true,
  };

  it("marks the tree loaded, replacing the nodes only when given", () => {
    const initial = initialBookmarkState([link("b9", "Old", "https://old.example/")]);
    expect(bookmarkReducer(initial, { type: "loaded" })).toMatchObject({ nodes: initial.nodes, loaded: true });
    expect(bookmarkReducer(initial, { type: "loaded", nodes: [] })).toMatchObject({ nodes: [], loaded: true });
  });

  it("adds into a folder and opens it; a new folder is opened too", () => {
    const added = bookmarkReducer(start, { type: "added", node: folder("f3", "Sub", []), parentId: "f1" });
    expect(ids(added.nodes)).toBe("f1[b1 f3[]] b2");
    expect(added.expandedFolderIds).toEqual(["f1", "f3"]);
  });

  it("adds at the start of the root list without a parent, and nothing to a missing folder", () => {
    expect(ids(bookmarkReducer(start, { type: "added", node: link("b3", "Maps", "https://maps.example/") }).nodes)).toBe("b3 f1[b1] b2");
    expect(bookmarkReducer(start, { type: "added", node: link("b3", "Maps", "https://maps.example/"), parentId: "gone" })).toBe(start);
  });

  it("edits a bookmark but keeps its favicon", () => {
    const withIcon: BookmarkState = { ...start, nodes: [{ ...link("b2", "News", "https://news.example/"), favicon: "data:x" }] };
    const edited = bookmarkReducer(withIcon, { type: "bookmarkEdited", id: "b2", title: "Daily", url: "https://daily.example/", description: "d" });
    expect(edited.nodes[0]).toEqual({ type: "bookmark", id: "b2", title: "Daily", url: "https://daily.example/", description: "d", favicon: "data:x" });
  });

  it("renames, removes, and moves with the new parent opened", () => {
    expect(bookmarkReducer(start, { type: "folderRenamed", id: "f1", title: "Job" }).nodes[0]).toMatchObject({ title: "Job" });
    expect(ids(bookmarkReducer(start, { type: "removed", id: "f1" }).nodes)).toBe("b2");
    const moved = bookmarkReducer(start, { type: "moved", activeId: "b2", overId: "f1", zone: "inside", originDepth: 0, horizontalDelta: 0 });
    expect(ids(moved.nodes)).toBe("f1[b1 b2]");
    expect(moved.expandedFolderIds).toEqual(["f1"]);
  });

  it("changes nothing for a move onto a vanished row", () => {
    expect(bookmarkReducer(start, { type: "moved", activeId: "b2", overId: "gone", zone: "after", originDepth: 0, horizontalDelta: 0 })).toBe(start);
  });

  it("expands once and toggles open folders", () => {
    const open = bookmarkReducer(start, { type: "folderExpanded", id: "f1" });
    expect(open.expandedFolderIds).toEqual(["f1"]);
    expect(bookmarkReducer(open, { type: "folderExpanded", id: "f1" })).toBe(open);
    expect(bookmarkReducer(open, { type: "folderToggled", id: "f1" }).expandedFolderIds).toEqual([]);
    expect(bookmarkReducer(start, { type: "folderToggled", id: "f1" }).expandedFolderIds).toEqual(["f1"]);
  });
});
