import { useLayoutEffect, useMemo, useRef, type MouseEvent } from "react";
import type { BrowserWindowModel } from "../window/windowModel";
import { openContextMenuAtPointer } from "./useContextMenuOpener";

/**
 * What the rows of the tab list do. The object stays the same for the window's whole life and
 * always acts through the latest model, so that a row renders again only when what it shows
 * changed: a page's title or loading state redraws its own row, not every row of the window.
 */
export interface TabRowActions {
  selectTab(tabId: string): void;
  closeTab(tabId: string): void;
  startRename(id: string, type: "tab" | "folder"): void;
  toggleTabFolder(folderId: string): void;
  /** The tab's favicon could not be shown. */
  dropFavicon(tabId: string): void;
  openMenuAtPointer(event: MouseEvent, id: string, type: "tab" | "folder", offsetX?: number): void;
  setTabText(text: string): void;
  saveTabName(tabId: string): void;
  cancelTabName(): void;
  setFolderText(text: string): void;
  saveTabFolderName(folderId: string): void;
  cancelTabFolderName(): void;
}

export function useTabRowActions(model: BrowserWindowModel): TabRowActions {
  const latest = useRef(model);
  useLayoutEffect(() => {
    latest.current = model;
  });
  return useMemo(() => {
    const editing = () => latest.current.sidebar.editing;
    return {
      selectTab: (tabId) => void latest.current.operations.selectTab(tabId),
      closeTab: (tabId) => void latest.current.operations.closeTab(tabId),
      startRename: (id, type) => latest.current.operations.startRename(id, type),
      toggleTabFolder: (folderId) => latest.current.operations.toggleTabFolder(folderId),
      dropFavicon: (tabId) => latest.current.setTabFavicon(tabId, null),
      openMenuAtPointer: (event, id, type, offsetX) => openContextMenuAtPointer(latest.current.sidebar, event, id, type, offsetX),
      setTabText: (text) => editing().setTabText(text),
      saveTabName: (tabId) => editing().saveTabName(tabId),
      cancelTabName: () => editing().cancelTabName(),
      setFolderText: (text) => editing().setFolderText(text),
      saveTabFolderName: (folderId) => editing().saveTabFolderName(folderId),
      cancelTabFolderName: () => editing().cancelTabFolderName(),
    };
  }, []);
}
