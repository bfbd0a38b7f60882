import { afterEach, describe, expect, it } from "vitest";
import type { BookmarkNode } from "../bridge/types";
import { installRecordingShell, uninstallRecordingShell } from "../testing/recordingShell";
import { bookmarkSaveQueue, saveEditToStoredTree, storedBookmarksLoader, vanishedFolderMessage } from "./bookmarkSync";

const mine: BookmarkNode = { type: "bookmark", id: "mine", title: "Mine", url: "https://mine.example/", description: "" };
const theirs: BookmarkNode = { type: "bookmark", id: "theirs", title: "Theirs", url: "https://theirs.example/", description: "" };
const folder: BookmarkNode = { type: "folder", id: "folder", title: "Folder", children: [] };

afterEach(uninstallRecordingShell);

describe("saving bookmark edits", () => {
  it("applies the edit to the tree as stored now, keeping what another window saved", async () => {
    // The store already holds a bookmark this window never heard of.
    const shell = installRecordingShell({ windowLabel: "browser-window-2", answers: { load_bookmarks: { value: [theirs, folder] } } });
    const saved = await saveEditToStoredTree({ type: "added", node: mine, parentId: "folder" });
    expect(shell.argsOf("load_bookmarks")).toEqual([{ legacyBookmarks: [] }]);
    expect(shell.argsOf("save_bookmarks")).toEqual([{ bookmarks: [theirs, { ...folder, children: [mine] }] }]);
    expect(saved).toEqual([theirs, { ...folder, children: [mine] }]);
  });

  it.each([
    ["a folder another window deleted meanwhile", { type: "added" as const, node: mine, parentId: "folder" }, [theirs], vanishedFolderMessage],
    ["a store that cannot be read", { type: "removed" as const, id: "theirs" }, { error: "Browser database is unavailable" }, "Browser database is unavailable"],
  ])("saves nothing for %s", async (_case, edit, stored, sentence) => {
    const shell = installRecordingShell({ answers: { load_bookmarks: Array.isArray(stored) ? { value: stored } : stored } });
    await expect(saveEditToStoredTree(edit)).rejects.toBe(sentence);
    expect(shell.commands()).not.toContain("save_bookmarks");
  });

  it("does not save an edit that changes nothing in the stored tree", async () => {
    const shell = installRecordingShell({ answers: { load_bookmarks: { value: [theirs] } } });
    expect(await saveEditToStoredTree({ type: "folderRenamed", id: "missing", title: "x" })).toEqual([theirs]);
    expect(shell.commands()).toEqual(["load_bookmarks"]);
  });

  it("runs one window's saves in order and reports each result", async () => {
    let stored: BookmarkNode[] = [];
    const shell = installRecordingShell({
      answers: {
        load_bookmarks: () => ({ value: stored }),
        save_bookmarks: (args) => {
          stored = args.bookmarks as BookmarkNode[];
          return stored.length > 1 ? { error: "Bookmarks could not be saved" } : { value: null };
        },
      },
    });
    const saved: BookmarkNode[][] = [];
    const failed: string[] = [];
    const save = bookmarkSaveQueue(async () => {}, (nodes) => saved.push(nodes), (text) => failed.push(text));
    void save({ type: "added", node: mine });
    await save({ type: "added", node: theirs });
    expect(shell.commands()).toEqual(["load_bookmarks", "save_bookmarks", "load_bookmarks", "save_bookmarks"]);
    expect(saved).toEqual([[mine]]);
    expect(failed).toEqual(["Bookmarks could not be saved"]);
  });

  it("saves only after the first read of the store has handed the old list over, which a failed read does not", async () => {
    window.localStorage.setItem("browser.bookmarks", JSON.stringify([{ id: "old", title: "Old", url: "https://old.example/" }]));
    let readable = false;
    const shell = installRecordingShell({
      answers: {
        load_bookmarks: () => (readable ? { value: [folder] } : { error: "Browser database is unavailable" }),
      },
    });
    const loaded: BookmarkNode[][] = [];
    const failed: string[] = [];
    const loadStoredTree = storedBookmarksLoader((nodes) => loaded.push(nodes));
    const save = bookmarkSaveQueue(loadStoredTree, () => {}, (text) => failed.push(text));

    // Two edits while the store cannot be read: each tries the hand-over, neither saves.
    void save({ type: "added", node: mine });
    await save({ type: "added", node: theirs });
    expect(failed).toEqual(["Browser database is unavailable", "Browser database is unavailable"]);
    expect(shell.argsOf("load_bookmarks").map((args) => (args.legacyBookmarks as unknown[]).length)).toEqual([1, 1]);
    expect(window.localStorage.getItem("browser.bookmarks")).not.toBeNull();

    // Once it can be read, the hand-over runs once, the key goes, and later saves only read.
    readable = true;
    void save({ type: "added", node: mine });
    await save({ type: "removed", id: "mine" });
    await loadStoredTree();
    expect(shell.argsOf("load_bookmarks").map((args) => (args.legacyBookmarks as unknown[]).length)).toEqual([1, 1, 1, 0, 0]);
    expect(loaded).toEqual([[folder]]);
    expect(window.localStorage.getItem("browser.bookmarks")).toBeNull();
    expect(shell.argsOf("save_bookmarks")).toEqual([{ bookmarks: [mine, folder] }]);
  });
});
