import type { BookmarkLink, BookmarkNode } from "../bridge/types";
import { findTreeNode } from "../tabs/tabTree";
import { findBookmarkByUrl } from "./bookmarkModel";
import type { BookmarkEdit } from "./bookmarkSync";

/** The add or edit form of the bookmarks manager. */
export interface BookmarkFormState {
  adding: boolean;
  /** The folder a new bookmark goes into, or none for the top of the tree. */
  destinationId: string | null;
  /** The bookmark being edited, or "". */
  editedId: string;
  title: string;
  address: string;
  description: string;
}

export const closedBookmarkForm: BookmarkFormState = { adding: false, destinationId: null, editedId: "", title: "", address: "", description: "" };

export type BookmarkFormResult = { edit: BookmarkEdit } | { message: string } | { ignored: true };

/**
 * What submitting the form does: an edit of the tree, a message that refuses it, or nothing
 * (an empty address). `favicon` is the active tab's icon when its address is the one added.
 */
export function submitBookmarkForm(
  form: BookmarkFormState,
  nodes: readonly BookmarkNode[],
  newId: () => string,
  favicon: string | undefined,
): BookmarkFormResult {
  const url = form.address.trim();
  if (url === "") return { ignored: true };
  const existing = findBookmarkByUrl(nodes, url);
  if (existing && (form.adding || existing.id !== form.editedId)) return { message: "That address is already bookmarked." };
  const title = form.title.trim() || url;
  const description = form.description.trim();
  if (form.adding) {
    if (form.destinationId && findTreeNode(nodes, form.destinationId)?.type !== "folder") {
      return { message: "The destination folder no longer exists." };
    }
    const node: BookmarkLink = { id: newId(), type: "bookmark", title, url, description };
    if (favicon) node.favicon = favicon;
    return { edit: { type: "added", node, parentId: form.destinationId } };
  }
  return { edit: { type: "bookmarkEdited", id: form.editedId, title, url, description } };
}

/** The star's bookmark of the active page, or the message when it is already bookmarked. */
export function bookmarkForActivePage(
  tab: { url: string; title: string } | undefined,
  favicon: string | undefined,
  nodes: readonly BookmarkNode[],
  newId: () => string,
): { edit: BookmarkEdit; message: string } | { message: string } | undefined {
  if (!tab?.url) return undefined;
  if (findBookmarkByUrl(nodes, tab.url)) return { message: "This page is already bookmarked." };
  const node: BookmarkLink = { id: newId(), type: "bookmark", title: tab.title || tab.url, url: tab.url, description: "" };
  if (favicon) node.favicon = favicon;
  return { edit: { type: "added", node }, message: "Bookmark added." };
}
