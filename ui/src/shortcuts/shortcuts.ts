/** The actions that keys and the back end's shortcut events run in a browser window. */
export const shortcutActions = [
  "new-tab",
  "new-private-tab",
  "close-tab",
  "reopen-closed-tab",
  "focus-address",
  "reload",
  "go-back",
  "go-forward",
  "find",
  "next-tab",
  "previous-tab",
] as const;

export type ShortcutAction = (typeof shortcutActions)[number];

/** The action an event's name stands for, or undefined for names the UI does not run. */
export function normalizeShortcutAction(name: string): ShortcutAction | undefined {
  if (name.startsWith("next-tab")) return "next-tab";
  if (name.startsWith("previous-tab")) return "previous-tab";
  return (shortcutActions as readonly string[]).includes(name) ? (name as ShortcutAction) : undefined;
}

/** The parts of a key event that decide a shortcut. */
export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/** The action of a key pressed while the browser UI itself has focus. */
export function shortcutActionForKey(event: ShortcutKey): ShortcutAction | undefined {
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const { ctrlKey: ctrl, shiftKey: shift, altKey: alt, metaKey: meta } = event;
  if (ctrl && !meta && !alt) {
    if (key === "Tab") return shift ? "previous-tab" : "next-tab";
    if (shift) {
      if (key === "t") return "reopen-closed-tab";
      if (key === "n") return "new-private-tab";
      return undefined;
    }
    switch (key) {
      case "t":
        return "new-tab";
      case "w":
        return "close-tab";
      case "l":
        return "focus-address";
      case "f":
        return "find";
      case "r":
        return "reload";
      case "PageDown":
        return "next-tab";
      case "PageUp":
        return "previous-tab";
    }
    return undefined;
  }
  if (alt && !ctrl && !shift && !meta) {
    if (key === "ArrowLeft") return "go-back";
    if (key === "ArrowRight") return "go-forward";
  }
  return undefined;
}

/** The keys that open a row's context menu from the keyboard. */
export function isMenuKey(event: Pick<ShortcutKey, "key" | "shiftKey">): boolean {
  return event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey);
}

/** The host of an http(s) address, else the empty text. */
export function websiteHost(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.protocol === "http:" || parsed.protocol === "https:" ? parsed.hostname : "";
  } catch {
    return "";
  }
}

/** The website the Settings page's privacy section is about. */
export function currentSiteDomain(activeTabUrl: string, activeTabShowsSettings: boolean, settingsOpenerUrl: string): string {
  const host = websiteHost(activeTabUrl);
  if (host || !activeTabShowsSettings) return host;
  return websiteHost(settingsOpenerUrl);
}

export const contextMenuMaxWidth = 220;

export interface ContextMenuPlacement {
  x: number;
  y: number;
  width: number;
}

/**
 * Where a context menu opened with the pointer goes: kept 8 px inside the window's sides and
 * 90 px above its bottom. `offsetX` is 8 for pinned-tab and rail buttons.
 */
export function contextMenuAtPointer(
  pointerX: number,
  pointerY: number,
  innerWidth: number,
  innerHeight: number,
  offsetX = 0,
): ContextMenuPlacement {
  const width = Math.min(contextMenuMaxWidth, innerWidth - 16);
  return {
    x: Math.max(8, Math.min(pointerX + offsetX, innerWidth - width - 8)),
    y: Math.min(pointerY, innerHeight - 90),
    width,
  };
}

/** Where a context menu opened from the keyboard goes: under the focused row, unclamped. */
export function contextMenuAtRow(row: { left: number; bottom: number }, innerWidth: number): ContextMenuPlacement {
  return { x: row.left + 12, y: row.bottom, width: Math.min(contextMenuMaxWidth, innerWidth - 16) };
}
