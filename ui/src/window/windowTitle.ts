import { useEffect } from "react";
import { currentDesktopShell } from "../bridge/desktopShell";
import type { BrowserTab } from "../bridge/types";

export const productName = "Zelo";

/** The active tab's name for the window title: its custom name, else its title ("" without one). */
export function activeTabTitleName(activeTab: BrowserTab | undefined, tabNames: Record<string, string>): string {
  if (!activeTab) return "";
  return tabNames[activeTab.id] ?? activeTab.title;
}

/** "Name — Zelo", or the product name alone for an empty name and for "New Tab". */
export function windowTitleFor(name: string): string {
  return name === "" || name === "New Tab" ? productName : `${name} \u2014 ${productName}`;
}

/** Sets the native window title whenever the active tab's name changes (with the shell only). */
export function useWindowTitle(desktopShell: boolean, name: string, fail: (error: unknown) => void): void {
  useEffect(() => {
    if (!desktopShell) return;
    const shell = currentDesktopShell();
    shell?.setTitle(windowTitleFor(name)).catch(fail);
  }, [desktopShell, name, fail]);
}
