import { useEffect, useRef } from "react";
import { currentDesktopShell } from "../bridge/desktopShell";
import { invokeCommand } from "../bridge/backend";
import type { BookmarkNode } from "../bridge/types";
import { jsonText, persistSetting, storageKeys } from "../settings/storage";
import type { BookmarkOperations, RegionHookInput } from "../window/windowModel";
import { bookmarkForActivePage } from "./bookmarkForm";
import { bookmarkSaveQueue, type BookmarkEdit } from "./bookmarkSync";

const bookmarkFileFilter = { name: "Netscape Bookmarks", extensions: ["html", "htm"] };

/** The bookmark operations that the window's events, the toolbar and the bookmarks manager run. */
export function useBookmarkOperations({ state, actions }: RegionHookInput): BookmarkOperations {
  const { desktopShell, dispatchBookmarks, setMessage, fail } = state;
  const save = useRef<((edit: BookmarkEdit) => Promise<void>) | null>(null);
  save.current ??= bookmarkSaveQueue(
    state.loadStoredBookmarks,
    (nodes) => dispatchBookmarks({ type: "replaced", nodes }),
    (text) => setMessage(text),
  );

  // Without the back end the tree lives in local storage.
  const { nodes, loaded } = state.bookmarks;
  useEffect(() => {
    if (!desktopShell && loaded) persistSetting(storageKeys.bookmarks, nodes, jsonText);
  }, [desktopShell, loaded, nodes]);

  const editBookmarks = (edit: BookmarkEdit) => {
    dispatchBookmarks(edit);
    if (desktopShell) void save.current?.(edit);
  };

  return {
    async importBookmarks() {
      try {
        const shell = currentDesktopShell();
        if (!shell) throw "The desktop back end is not available";
        const path = await shell.openFileDialog({ multiple: false, directory: false, filters: [bookmarkFileFilter] });
        if (path === null) return;
        const imported = await invokeCommand<BookmarkNode[]>("import_bookmarks_html", { path });
        dispatchBookmarks({ type: "replaced", nodes: imported });
        setMessage("Bookmarks imported.");
      } catch (error) {
        fail(error);
      }
    },
    async exportBookmarks() {
      try {
        const shell = currentDesktopShell();
        if (!shell) throw "The desktop back end is not available";
        const path = await shell.saveFileDialog({ defaultPath: "bookmarks.html", filters: [{ name: "Netscape Bookmarks", extensions: ["html"] }] });
        if (path === null) return;
        await invokeCommand("export_bookmarks_html", { path });
        setMessage("Bookmarks exported.");
      } catch (error) {
        fail(error);
      }
    },
    bookmarkActivePage() {
      const tab = state.current.tabs.find((candidate) => candidate.id === state.current.activeTabId);
      const favicon = tab ? state.tabFavicons[tab.id] : undefined;
      const result = bookmarkForActivePage(tab, favicon, state.bookmarks.nodes, () => crypto.randomUUID());
      if (!result) return;
      if ("edit" in result) editBookmarks(result.edit);
      setMessage(result.message);
    },
    async openBookmark(url: string) {
      await actions.current.openHistoryEntry(url);
    },
    editBookmarks,
  };
}
