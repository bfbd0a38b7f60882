import { afterEach, describe, expect, it } from "vitest";
import type { BookmarkNode } from "../bridge/types";
import { installRecordingShell, uninstallRecordingShell } from "../testing/recordingShell";
import { bookmarkSaveQueue, saveEditToStoredTree, vanishedFolderMessage } from "./bookmarkSync";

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
    const queue = bookmarkSaveQueue((nodes) => saved.push(nodes), (text) => failed.push(text));
    queue.open();
    void queue.save({ type: "added", node: mine });
    await queue.save({ type: "added", node: theirs });
    expect(shell.commands()).toEqual(["load_bookmarks", "save_bookmarks", "load_bookmarks", "save_bookmarks"]);
    expect(saved).toEqual([[mine]]);
    expect(failed).toEqual(["Bookmarks could not be saved"]);
  });

  it("sends nothing before it is opened, then the waiting edits in the order they were made", async () => {
    let stored: BookmarkNode[] = [];
    const shell = installRecordingShell({
      answers: {
        load_bookmarks: () => ({ value: stored }),
        save_bookmarks: (args) => {
          stored = args.bookmarks as BookmarkNode[];
          return { value: null };
        },
      },
    });
    const saved: BookmarkNode[][] = [];
    const queue = bookmarkSaveQueue((nodes) => saved.push(nodes), () => {});
    await queue.save({ type: "added", node: mine });
    await queue.save({ type: "added", node: theirs });
    expect(shell.commands()).toEqual([]);
    queue.open();
    await queue.save({ type: "removed", id: "mine" });
    expect(shell.commands()).toEqual(["load_bookmarks", "save_bookmarks", "load_bookmarks", "save_bookmarks", "load_bookmarks", "save_bookmarks"]);
    expect(saved).toEqual([[mine], [theirs, mine], [theirs]]);
  });
});
