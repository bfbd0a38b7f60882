// The page-side half of the bridge between the UI page and the desktop program.
//
// The other half is the script that the GTK shell injects into every UI webview before the page
// runs (src/shell/gtk/): it defines `window.__ZELO_SHELL__` with exactly the members below.
// Change both halves together.

/** One event as the shell delivers it to this webview. */
export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

/** A file-type filter of the native file dialogs. */
export interface FileDialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenFileDialogOptions {
  title?: string;
  /** One file only; the dialog never offers more or a folder. */
  multiple?: false;
  directory?: false;
  filters?: FileDialogFilter[];
}

export interface SaveFileDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileDialogFilter[];
}

/** One item of a native pop-up menu; a disabled item is shown but cannot be chosen. */
export interface PopupMenuItem {
  id: string;
  label: string;
  enabled?: boolean;
}

export interface DesktopShell {
  /** Resolves with the command's JSON answer; rejects with its error sentence (a string). */
  invoke(command: string, args: object): Promise<unknown>;
  /** Resolves with the function that stops listening. */
  listen(event: string, handler: (event: ShellEvent) => void): Promise<() => void>;
  /** The label of the webview (and window) this page runs in. */
  windowLabel: string;
  setTitle(title: string): Promise<void>;
  onWindowMovedOrResized(handler: () => void): Promise<() => void>;
  /** The chosen path, or null when the dialog was cancelled. */
  openFileDialog(options: OpenFileDialogOptions): Promise<string | null>;
  saveFileDialog(options: SaveFileDialogOptions): Promise<string | null>;
  /** Shows the menu at a position in CSS pixels of the page; the chosen id, or null. */
  popupMenu(items: PopupMenuItem[], x: number, y: number): Promise<string | null>;
}

declare global {
  interface Window {
    __ZELO_SHELL__?: DesktopShell;
  }
}

/** The shell object as the page sees it now, or undefined in an ordinary web browser. */
export function currentDesktopShell(): DesktopShell | undefined {
  if (typeof window === "undefined") return undefined;
  const shell = window.__ZELO_SHELL__;
  return shell !== null && typeof shell === "object" ? shell : undefined;
}
