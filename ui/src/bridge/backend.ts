import { useEffect, useRef } from "react";
import { currentDesktopShell, type ShellEvent } from "./desktopShell";

let desktopShellSeen: boolean | undefined;

/**
 * True when the desktop program's bridge object was present the first time this was asked.
 * Read once: the answer never changes for the life of the page.
 */
export function isDesktopShell(): boolean {
  if (desktopShellSeen === undefined) desktopShellSeen = currentDesktopShell() !== undefined;
  return desktopShellSeen;
}

/** The text of a rejection: the back end's sentence unchanged, or an error's message. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * Calls a back-end command with its camelCase arguments. Resolves with the command's JSON answer
 * (null for commands without one); a failure rejects with the back end's error sentence (a string).
 */
export async function invokeCommand<T = unknown>(name: string, args: object = {}): Promise<T> {
  const shell = currentDesktopShell();
  if (!shell) throw "The desktop back end is not available";
  try {
    return (await shell.invoke(name, args)) as T;
  } catch (error) {
    throw errorText(error);
  }
}

/**
 * Subscribes to one back-end event. Resolves with the function that stops listening. Without a
 * back end nothing is ever delivered and the function does nothing.
 */
export async function listenEvent<T = unknown>(
  name: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<() => void> {
  const shell = currentDesktopShell();
  if (!shell) return () => {};
  return shell.listen(name, handler as (event: ShellEvent) => void);
}

/**
 * Listens for an event while the component is mounted. Subscribing is asynchronous, so a
 * component that unmounts before the subscription resolved stops it as soon as it does.
 */
export function useBackendEvent<T = unknown>(name: string, onPayload: (payload: T) => void): void {
  const latest = useRef(onPayload);
  latest.current = onPayload;
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    listenEvent<T>(name, (event) => {
      if (!stopped) latest.current(event.payload);
    }).then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      () => {},
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [name]);
}

/** A tab list may be applied in this window only when none of its tabs names another window. */
export function snapshotBelongsToWindow(
  tabs: readonly { windowLabel?: string | null }[],
  windowLabel: string,
): boolean {
  return tabs.every((tab) => tab.windowLabel == null || tab.windowLabel === windowLabel);
}
