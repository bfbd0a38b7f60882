import type { BookmarkOperations, RegionHookInput } from "../window/windowModel";

/** The bookmark operations that the window's events and the toolbar run. */
export function useBookmarkOperations(_input: RegionHookInput): BookmarkOperations {
  return {
    importBookmarks: async () => {},
    exportBookmarks: async () => {},
    bookmarkActivePage: () => {},
    openBookmark: async () => {},
  };
}
