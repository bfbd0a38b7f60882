import { errorText, invokeCommand } from "../bridge/backend";
import type { BookmarkNode } from "../bridge/types";
import { readLegacyBookmarks, storageKeys } from "../settings/storage";
import { findTreeNode } from "../tabs/tabTree";
import { bookmarkReducer, type BookmarkAction } from "./bookmarkModel";

/** The edits that change the stored tree (opening and closing folders does not). */
export type BookmarkEdit = Extract<BookmarkAction, { type: "added" | "bookmarkEdited" | "folderRenamed" | "removed" | "moved" }>;

export const vanishedFolderMessage = "The destination folder no longer exists.";

/**
 * Applies one edit to the tree as it is stored now and stores the result, so that a save never
 * discards what another window saved since this window last heard of the tree. Answers the new
 * stored tree. Nothing is saved when the edit's destination folder has gone meanwhile.
 */
export async function saveEditToStoredTree(edit: BookmarkEdit): Promise<BookmarkNode[]> {
  // With an empty legacy list this only reads: the window's first read handed the old list over.
  const latest = await invokeCommand<BookmarkNode[]>("load_bookmarks", { legacyBookmarks: [] });
  if (edit.type === "added" && edit.parentId && findTreeNode(latest, edit.parentId)?.type !== "folder") {
    throw vanishedFolderMessage;
  }
  const next = bookmarkReducer({ nodes: latest, expandedFolderIds: [], loaded: true }, edit).nodes;
  // An edit that no longer changes anything (its node was deleted meanwhile) writes nothing.
  if (JSON.stringify(next) !== JSON.stringify(latest)) await invokeCommand("save_bookmarks", { bookmarks: next });
  return next;
}

/**
 * The window's first read of the stored tree, which carries the old local bookmark list
 * (`browser.bookmarks`) so that the store takes it over once. The key is removed only after such
 * a read succeeded. Callers share a read in progress; after a failed one the next call tries
 * again; after a successful one every call answers at once. `onLoaded` receives the stored tree.
 */
export function storedBookmarksLoader(onLoaded: (nodes: BookmarkNode[]) => void): () => Promise<void> {
  let loaded = false;
  let running: Promise<void> | null = null;
  return () => {
    if (loaded) return Promise.resolve();
    running ??= invokeCommand<BookmarkNode[]>("load_bookmarks", { legacyBookmarks: readLegacyBookmarks() })
      .then((nodes) => {
        loaded = true;
        onLoaded(Array.isArray(nodes) ? nodes : []);
        try {
          window.localStorage.removeItem(storageKeys.bookmarks);
        } catch {
          // Storage unavailable: the back end imports the old list only into an empty store.
        }
      })
      .finally(() => {
        running = null;
      });
    return running;
  };
}

/**
 * Runs the saves of one window one after another, in the order the edits were made; each
 * success hands over the stored tree, each failure its sentence. Each save first makes sure the
 * window's first read of the store (`loadStoredTree`) has succeeded: an earlier read would use up
 * the store's one-time take-over of the old local list without carrying it.
 */
export function bookmarkSaveQueue(
  loadStoredTree: () => Promise<void>,
  onSaved: (nodes: BookmarkNode[]) => void,
  onFailed: (text: string) => void,
) {
  let queue: Promise<void> = Promise.resolve();
  return (edit: BookmarkEdit): Promise<void> => {
    queue = queue.then(() =>
      loadStoredTree()
        .then(() => saveEditToStoredTree(edit))
        .then(onSaved, (error: unknown) => onFailed(errorText(error))),
    );
    return queue;
  };
}
