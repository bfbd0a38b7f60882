import { useBrowserWindow } from "../window/windowModel";

/** The bookmarks panel of the sidebar. */
export function BookmarksManager() {
  useBrowserWindow();
  return <div className="bookmark-manager" />;
}
