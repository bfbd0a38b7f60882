// A desktop shell for component tests: records every call, answers from a table, and lets the
// test deliver events. Install it before rendering; `uninstall` removes it again.
import { vi } from "vitest";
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
}

export function installRecordingShell(windowLabel = "main", answers: Record<string, Answer> = {}): RecordingShell {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const shell: RecordingShell = {
    calls: [],
    answers,
    windowLabel,
    invoke: vi.fn(async (command: string, args: object) => {
      const copy = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      shell.calls.push({ command, args: copy });
      const entry = shell.answers[command];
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
  window.__ZELO_SHELL__ = shell;
  return shell;
}

export function uninstallRecordingShell(): void {
  delete window.__ZELO_SHELL__;
}
