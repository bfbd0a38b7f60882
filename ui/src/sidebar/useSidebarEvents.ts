import { useEffect } from "react";
import { invokeCommand, listenEvent } from "../bridge/backend";
import { tabPositions, type TabPosition } from "../settings/storage";
import type { BrowserWindowModel } from "../window/windowModel";

function isTabPosition(value: unknown): value is TabPosition {
  return (tabPositions as readonly unknown[]).includes(value);
}

/**
 * Listens while mounted, after letting a waiting tab list be applied (the back end sent it
 * first); a failure to subscribe becomes the message.
 */
function useWindowEvent(model: BrowserWindowModel, name: string, onPayload: (payload: unknown) => void) {
  const { desktopShell: enabled, flushTabListEvent, fail } = model;
  useEffect(() => {
    if (!enabled) return;
    let stopped = false;
    let stop: (() => void) | undefined;
    listenEvent(name, (event) => {
      if (stopped) return;
      flushTabListEvent();
      onPayload(event.payload);
    }).then(
      (unlisten) => {
        if (stopped) unlisten();
        else stop = unlisten;
      },
      (error: unknown) => {
        if (!stopped) fail(error);
      },
    );
    return () => {
      stopped = true;
      stop?.();
    };
    // Subscribed once; the handlers reach the latest state through stable setters.
  }, [enabled, name]);
}

/**
 * Keeps the View menu's tab-position items in step with this window, follows the menu's choices
 * for this window, and places tabs that a page opened into a tab folder.
 */
export function useSidebarEvents(model: BrowserWindowModel): void {
  const { desktopShell, windowLabel, updateSettings, fail, actions } = model;
  const position = model.settings.tabPosition;

  useEffect(() => {
    if (desktopShell) invokeCommand("sync_tab_position_menu", { position }).catch(fail);
  }, [desktopShell, position, fail]);

  useWindowEvent(
    model,
    "browser://tab-position-menu",
    (payload) => {
      if (payload === null || typeof payload !== "object") return;
      const { windowLabel: label, position: chosen } = payload as { windowLabel?: unknown; position?: unknown };
      if (label !== windowLabel || !isTabPosition(chosen)) return;
      updateSettings(chosen === "left" || chosen === "right" ? { tabPosition: chosen, sidebarSide: chosen } : { tabPosition: chosen });
    },
  );

  useWindowEvent(model, "browser://open-tab-in-folder", (payload) => void actions.current.placeOpenedTabInFolder(payload));
}
