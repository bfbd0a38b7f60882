// A desktop shell for component tests: records every call, answers from a table, and lets the
// test deliver events. Install it before rendering; `uninstall` removes it again.
import { vi } from "vitest";
import { createTabModel, type FakeTabFields, type FakeTabModel } from "../../harness/fakeTabs.mjs";
import type { DesktopShell, ShellEvent } from "../bridge/desktopShell";

/** An answer: a value, an error sentence, or a function of the arguments giving either. */
export type Answer = { value: unknown } | { error: string } | ((args: Record<string, unknown>) => { value: unknown } | { error: string });

export interface RecordingShell extends DesktopShell {
  calls: { command: string; args: Record<string, unknown> }[];
  answers: Record<string, Answer>;
  /** Delivers an event to every current listener. */
  emit(event: string, payload: unknown): void;
  listening(event: string): number;
  /** Names of the commands called, in order (setTitle shows as "(setTitle)"). */
  commands(): string[];
  argsOf(command: string): Record<string, unknown>[];
  /** With `tabs`, the window's tab list as the back end keeps it. */
  tabModel: FakeTabModel | null;
}

export interface RecordingShellOptions {
  windowLabel?: string;
  answers?: Record<string, Answer>;
  /** Answers the tab commands from a tab list, unless `answers` names the command. */
  tabs?: { tabs: FakeTabFields[]; activeTabId?: string };
}

export function installRecordingShell({ windowLabel = "main", answers = {}, tabs }: RecordingShellOptions = {}): RecordingShell {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const shell: RecordingShell = {
    calls: [],
    answers,
    windowLabel,
    tabModel: null,
    invoke: vi.fn(async (command: string, args: object) => {
      const copy = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      shell.calls.push({ command, args: copy });
      const entry = shell.answers[command];
      if (!entry && shell.tabModel?.handles(command)) return shell.tabModel.run(command, copy);
      const answer = typeof entry === "function" ? entry(copy) : entry;
      if (answer && "error" in answer) throw answer.error;
      return answer ? answer.value : null;
    }),
    listen: vi.fn(async (event: string, handler: (event: ShellEvent) => void) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)?.add(handler);
      return () => void listeners.get(event)?.delete(handler);
    }),
    setTitle: vi.fn(async (title: string) => {
      shell.calls.push({ command: "(setTitle)", args: { title } });
      const answer = shell.answers["(setTitle)"];
      if (answer && "error" in answer) throw answer.error;
    }),
    onWindowMovedOrResized: vi.fn(async () => () => {}),
    openFileDialog: vi.fn(async () => null),
    saveFileDialog: vi.fn(async () => null),
    popupMenu: vi.fn(async () => null),
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    listening: (event) => listeners.get(event)?.size ?? 0,
    commands: () => shell.calls.map((call) => call.command),
    argsOf: (command) => shell.calls.filter((call) => call.command === command).map((call) => call.args),
  };
  if (tabs) shell.tabModel = createTabModel({ windowLabel, ...tabs }, (event, payload) => shell.emit(event, payload));
  window.__ZELO_SHELL__ = shell;
  return shell;
}

export function uninstallRecordingShell(): void {
  delete window.__ZELO_SHELL__;
}
