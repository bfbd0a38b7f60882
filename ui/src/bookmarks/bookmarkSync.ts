import { errorText, invokeCommand } from "../bridge/backend";
import type { BookmarkNode } from "../bridge/types";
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
  // With an empty legacy list this only reads: the one-time import ran when the window started.
  const latest = await invokeCommand<BookmarkNode[]>("load_bookmarks", { legacyBookmarks: [] });
  if (edit.type === "added" && edit.parentId && findTreeNode(latest, edit.parentId)?.type !== "folder") {
    throw vanishedFolderMessage;
  }
  const next = bookmarkReducer({ nodes: latest, expandedFolderIds: [], loaded: true }, edit).nodes;
  // An edit that no longer changes anything (its node was deleted meanwhile) writes nothing.
  if (JSON.stringify(next) !== JSON.stringify(latest)) await invokeCommand("save_bookmarks", { bookmarks: next });
  return next;
}

/** One window's bookmark saves. */
export interface BookmarkSaveQueue {
  /** Saves an edit after the ones before it; before `open` the edit waits. */
  save(edit: BookmarkEdit): Promise<void>;
  /** The start-up load has run: the waiting edits go out, in the order they were made. */
  open(): void;
}

/**
 * Runs the saves of one window one after another, in the order the edits were made; each
 * success hands over the stored tree, each failure its sentence. Nothing is sent before the
 * window's start-up load has run: reading the store earlier would use up the one-time hand-over
 * of the old local bookmark list, which only that load carries.
 */
export function bookmarkSaveQueue(onSaved: (nodes: BookmarkNode[]) => void, onFailed: (text: string) => void): BookmarkSaveQueue {
  let queue: Promise<void> = Promise.resolve();
  let opened = false;
  const waiting: BookmarkEdit[] = [];
  const enqueue = (edit: BookmarkEdit) => {
    queue = queue.then(
      () => saveEditToStoredTree(edit).then(onSaved, (error: unknown) => onFailed(errorText(error))),
    );
    return queue;
  };
  return {
    save(edit) {
      if (opened) return enqueue(edit);
      waiting.push(edit);
      return queue;
    },
    open() {
      if (opened) return;
      opened = true;
      for (const edit of waiting.splice(0)) void enqueue(edit);
    },
  };
}
