import { describe, expect, it } from "vitest";
import type { BookmarkNode } from "../bridge/types";
import { bookmarkForActivePage, closedBookmarkForm, submitBookmarkForm, type BookmarkFormState } from "./bookmarkForm";

const tree: BookmarkNode[] = [
  {
    type: "folder",
    id: "closed-folder",
    title: "Closed",
    children: [{ type: "bookmark", id: "inner", title: "Inner", url: "https://inner.example/", description: "" }],
  },
  { type: "bookmark", id: "top", title: "Top", url: "https://top.example/", description: "old" },
];
const newId = () => "new-id";
const adding = (change: Partial<BookmarkFormState>): BookmarkFormState => ({ ...closedBookmarkForm, adding: true, ...change });

describe("submitBookmarkForm", () => {
  it.each<[string, BookmarkFormState, ReturnType<typeof submitBookmarkForm>]>([
    ["a blank address does nothing", adding({ address: "   " }), { ignored: true }],
    ["an address already bookmarked inside a closed folder is refused", adding({ address: " https://inner.example/ " }), { message: "That address is already bookmarked." }],
    [
      "editing a bookmark into another one's address is refused",
      { ...closedBookmarkForm, editedId: "top", address: "https://inner.example/" },
      { message: "That address is already bookmarked." },
    ],
    [
      "a bookmark saved with its own unchanged address is edited",
      { ...closedBookmarkForm, editedId: "top", title: " Top page ", address: "https://top.example/", description: " new " },
      { edit: { type: "bookmarkEdited", id: "top", title: "Top page", url: "https://top.example/", description: "new" } },
    ],
    [
      "the address is trimmed and a blank title becomes the address",
      adding({ title: "  ", address: "  https://new.example/  " }),
      { edit: { type: "added", node: { id: "new-id", type: "bookmark", title: "https://new.example/", url: "https://new.example/", description: "" }, parentId: null } },
    ],
    ["a destination folder that vanished is refused", adding({ address: "https://new.example/", destinationId: "gone" }), { message: "The destination folder no longer exists." }],
    ["a bookmark is no destination folder", adding({ address: "https://new.example/", destinationId: "top" }), { message: "The destination folder no longer exists." }],
    [
      "a bookmark goes into its destination folder",
      adding({ title: "New", address: "https://new.example/", destinationId: "closed-folder" }),
      { edit: { type: "added", node: { id: "new-id", type: "bookmark", title: "New", url: "https://new.example/", description: "" }, parentId: "closed-folder" } },
    ],
  ])("%s", (_case, form, expected) => {
    expect(submitBookmarkForm(form, tree, newId, undefined)).toEqual(expected);
  });

  it("keeps the active tab's favicon for the address it shows", () => {
    const result = submitBookmarkForm(adding({ address: "https://new.example/" }), tree, newId, "data:image/png;base64,AA==");
    expect(result).toMatchObject({ edit: { node: { favicon: "data:image/png;base64,AA==" } } });
  });
});

describe("bookmarkForActivePage", () => {
  it.each([
    ["nothing without an address", { url: "", title: "New Tab" }, undefined],
    ["only a message for a bookmarked page", { url: "https://inner.example/", title: "Inner" }, { message: "This page is already bookmarked." }],
    [
      "a bookmark at the top titled by the page",
      { url: "https://fresh.example/", title: "Fresh" },
      { edit: { type: "added", node: { id: "new-id", type: "bookmark", title: "Fresh", url: "https://fresh.example/", description: "" } }, message: "Bookmark added." },
    ],
    [
      "the address as title for an untitled page",
      { url: "https://fresh.example/", title: "" },
      { edit: { type: "added", node: { id: "new-id", type: "bookmark", title: "https://fresh.example/", url: "https://fresh.example/", description: "" } }, message: "Bookmark added." },
    ],
  ])("%s", (_case, tab, expected) => {
    expect(bookmarkForActivePage(tab, undefined, tree, newId)).toEqual(expected);
  });
});
