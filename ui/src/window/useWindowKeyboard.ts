import { useEffect } from "react";
import { maxSidebarWidth, minSidebarWidth } from "../settings/storage";
import { shortcutActionForKey } from "../shortcuts/shortcuts";
import type { BrowserWindowModel } from "./windowModel";

/** How far one arrow key moves the sidebar's edge. */
export const sidebarKeyStep = 12;

export function clampSidebarWidth(width: number): number {
  return Math.min(maxSidebarWidth, Math.max(minSidebarWidth, width));
}

/**
 * The UI page's key handler, renewed after every render: arrow keys on the sidebar sizer, Escape
 * for an open find bar, then the keyboard shortcuts. Keys typed in the sidebar's rename fields
 * stop there and never arrive.
 */
export function useWindowKeyboard(model: BrowserWindowModel): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest("[data-sidebar-sizer]") && (event.key === "ArrowLeft" || event.key === "ArrowRight")) {
        event.preventDefault();
        const step = event.key === "ArrowLeft" ? -sidebarKeyStep : sidebarKeyStep;
        model.updateSettings({ sidebarWidth: clampSidebarWidth(model.settings.sidebarWidth + step) });
        return;
      }
      if (event.key === "Escape" && model.findBarOpen) {
        model.operations.closeFindBar();
        return;
      }
      const action = shortcutActionForKey(event);
      if (!action) return;
      event.preventDefault();
      model.operations.runShortcut(action);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  });
}
