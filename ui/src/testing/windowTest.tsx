// Starting a whole browser window in a component test, against the recording shell.
import { act, render, screen, waitFor } from "@testing-library/react";
import { expect } from "vitest";
import type { FakeTabFields } from "../../harness/fakeTabs.mjs";
import { BrowserWindowUi } from "../window/BrowserWindowUi";
import { installRecordingShell, type Answer, type RecordingShell } from "./recordingShell";

export interface StartOptions {
  windowLabel?: string;
  answers?: Record<string, Answer>;
  tabs?: FakeTabFields[];
  activeTabId?: string;
  storage?: Record<string, string>;
}

export const defaultTabs: FakeTabFields[] = [
  { id: "tab-1", url: "https://one.example/", title: "One" },
  { id: "tab-2", url: "https://two.example/", title: "Two" },
  { id: "tab-3", url: "", title: "" },
];

/** Renders the window and waits until its start-up sequence has finished. */
export async function startWindow(options: StartOptions = {}) {
  for (const [key, value] of Object.entries(options.storage ?? {})) window.localStorage.setItem(key, value);
  const shell: RecordingShell = installRecordingShell({
    windowLabel: options.windowLabel ?? "main",
    answers: { load_bookmarks: { value: [] }, get_history: { value: [] }, get_downloads: { value: [] }, ...options.answers },
    tabs: { tabs: options.tabs ?? defaultTabs, activeTabId: options.activeTabId ?? "tab-1" },
  });
  const view = render(<BrowserWindowUi />);
  await waitFor(() => expect(shell.commands()).toContain("get_downloads"));
  await settle();
  return { shell, view };
}

/** Lets pending answers, timers of 0 ms and animation frames run. */
export async function settle(ms = 20) {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
  });
}

/** Lets the window draw its next frame, where it applies the tab lists of events. */
export async function nextFrame() {
  await act(async () => {
    await new Promise((resolve) => requestAnimationFrame(resolve));
  });
}

export const message = () => screen.getByTestId("window-message").textContent;
export const storedJson = (key: string) => JSON.parse(window.localStorage.getItem(key) ?? "null") as unknown;
