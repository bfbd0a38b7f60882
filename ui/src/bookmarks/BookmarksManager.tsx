import { useBrowserWindow } from "../window/windowModel";
import { BookmarksPanel } from "./BookmarksPanel";

/** The bookmarks manager of the sidebar, on the window's bookmark tree. */
export function BookmarksManager() {
  const model = useBrowserWindow();
  return (
    <BookmarksPanel
      state={model.bookmarks}
      dispatch={model.dispatchBookmarks}
      edit={model.operations.editBookmarks}
      activeTab={model.activeTab}
      tabFavicons={model.tabFavicons}
      openBookmark={(url) => void model.operations.openBookmark(url)}
      setMessage={model.setMessage}
    />
  );
}
