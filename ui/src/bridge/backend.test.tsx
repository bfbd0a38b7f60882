import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DesktopShell, ShellEvent } from "./desktopShell";
import { invokeCommand, listenEvent, snapshotBelongsToWindow, useBackendEvent } from "./backend";

function fakeShell(overrides: Partial<DesktopShell> = {}): DesktopShell {
  return {
    invoke: vi.fn(async () => null),
    listen: vi.fn(async () => () => {}),
    windowLabel: "main",
    setTitle: vi.fn(async () => {}),
    onWindowMovedOrResized: vi.fn(async () => () => {}),
    openFileDialog: vi.fn(async () => null),
    saveFileDialog: vi.fn(async () => null),
    popupMenu: vi.fn(async () => null),
    ...overrides,
  };
}

afterEach(() => {
  delete window.__ZELO_SHELL__;
});

describe("invokeCommand", () => {
  it("passes the name and the arguments and resolves with the answer", async () => {
    const invoke = vi.fn(async () => ({ tabs: [], activeTabId: "" }));
    window.__ZELO_SHELL__ = fakeShell({ invoke });
    await expect(invokeCommand("select_tab", { tabId: "tab-1" })).resolves.toEqual({ tabs: [], activeTabId: "" });
    expect(invoke).toHaveBeenCalledWith("select_tab", { tabId: "tab-1" });
  });

  it("sends an empty object when no arguments are given", async () => {
    const invoke = vi.fn(async () => null);
    window.__ZELO_SHELL__ = fakeShell({ invoke });
    await invokeCommand("get_browser_state");
    expect(invoke).toHaveBeenCalledWith("get_browser_state", {});
  });

  it.each([
    ["a sentence", "No active tab is available", "No active tab is available"],
    ["an Error", new Error("Browser state is unavailable"), "Browser state is unavailable"],
  ])("rejects with the bare sentence when the shell rejects with %s", async (_kind, rejection, expected) => {
    window.__ZELO_SHELL__ = fakeShell({ invoke: vi.fn(async () => Promise.reject(rejection)) });
    await expect(invokeCommand("close_tab", { tabId: "tab-9" })).rejects.toBe(expected);
  });

  it("rejects without a back end", async () => {
    await expect(invokeCommand("get_browser_state")).rejects.toBeTypeOf("string");
  });
});

describe("listenEvent", () => {
  it("resolves with a harmless function without a back end", async () => {
    const stop = await listenEvent("browser://tabs-changed", () => {});
    expect(() => stop()).not.toThrow();
  });
});

describe("useBackendEvent", () => {
  function Listener({ onPayload }: { onPayload: (payload: unknown) => void }) {
    useBackendEvent("browser://shortcut", onPayload);
    return null;
  }

  it("delivers payloads and stops listening when unmounted", async () => {
    let deliver: ((event: ShellEvent) => void) | undefined;
    const unlisten = vi.fn();
    window.__ZELO_SHELL__ = fakeShell({
      listen: vi.fn(async (_name: string, handler: (event: ShellEvent) => void) => {
        deliver = handler;
        return unlisten;
      }),
    });
    const seen: unknown[] = [];
    const view = render(<Listener onPayload={(payload) => seen.push(payload)} />);
    await act(async () => {});
    deliver?.({ event: "browser://shortcut", payload: "reload" });
    expect(seen).toEqual(["reload"]);
    view.unmount();
    expect(unlisten).toHaveBeenCalledTimes(1);
  });

  it("leaves no handler behind when unmounted before the subscription resolved", async () => {
    let resolveSubscription: ((stop: () => void) => void) | undefined;
    const unlisten = vi.fn();
    window.__ZELO_SHELL__ = fakeShell({
      listen: vi.fn(() => new Promise<() => void>((resolve) => (resolveSubscription = resolve))),
    });
    const view = render(<Listener onPayload={() => {}} />);
    view.unmount();
    // Strict-mode double effects aside, every subscription made must be stopped once it resolves.
    await act(async () => resolveSubscription?.(unlisten));
    expect(unlisten).toHaveBeenCalled();
  });
});

describe("snapshotBelongsToWindow", () => {
  it.each([
    [[], true],
    [[{}, {}], true],
    [[{ windowLabel: "main" }, {}], true],
    [[{ windowLabel: "main" }, { windowLabel: "browser-window-3" }], false],
    [[{ windowLabel: "browser-window-3" }], false],
  ])("%j in main gives %s", (tabs, expected) => {
    expect(snapshotBelongsToWindow(tabs, "main")).toBe(expected);
  });
});
