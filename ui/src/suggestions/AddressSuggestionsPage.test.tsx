import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DesktopShell, ShellEvent } from "../bridge/desktopShell";
import { AddressSuggestionsPage } from "./AddressSuggestionsPage";

const rows = [
  { url: "https://a.example/", title: "Alpha", source: "Bookmark" },
  { url: "https://b.example/", title: "Beta", source: "History" },
];

function installShell() {
  const handlers = new Map<string, (event: ShellEvent) => void>();
  const invoke = vi.fn(async () => Promise.reject("No active tab is available"));
  window.__ZELO_SHELL__ = {
    invoke,
    listen: vi.fn(async (name: string, handler: (event: ShellEvent) => void) => {
      handlers.set(name, handler);
      return () => handlers.delete(name);
    }),
    windowLabel: "address-suggestions-main",
  } as unknown as DesktopShell;
  return { handlers, invoke };
}

afterEach(() => {
  delete window.__ZELO_SHELL__;
  window.history.replaceState(null, "", "/");
});

describe("AddressSuggestionsPage", () => {
  it("shows the initial rows with the selected one active", () => {
    window.history.replaceState(null, "", `/?page=address-suggestions&initial=${encodeURIComponent(JSON.stringify({ rows, selectedIndex: 1 }))}`);
    render(<AddressSuggestionsPage />);
    const options = screen.getAllByRole("option");
    expect(options.map((option) => option.textContent)).toEqual(["Alphahttps://a.example/Bookmark", "Betahttps://b.example/History"]);
    expect(options[1]?.className).toBe("address-suggestion is-active");
    expect(options[1]?.getAttribute("aria-selected")).toBe("true");
    expect(screen.getByRole("listbox", { name: "Bookmarks and history suggestions" })).toBeTruthy();
  });

  it("starts empty without an initial state, replaces its state on each event and reports clicks", async () => {
    window.history.replaceState(null, "", "/?page=address-suggestions");
    const { handlers, invoke } = installShell();
    render(<AddressSuggestionsPage />);
    expect(screen.queryAllByRole("option")).toHaveLength(0);
    await act(async () => {});
    act(() => handlers.get("browser://address-suggestions")?.({ event: "browser://address-suggestions", payload: { rows, selectedIndex: 0 } }));
    expect(screen.getAllByRole("option")[0]?.className).toBe("address-suggestion is-active");
    fireEvent.click(screen.getByText("Beta"));
    expect(invoke).toHaveBeenCalledWith("select_address_suggestion", { url: "https://b.example/" });
    act(() => handlers.get("browser://address-suggestions")?.({ event: "browser://address-suggestions", payload: { rows: [], selectedIndex: 0 } }));
    expect(screen.queryAllByRole("option")).toHaveLength(0);
  });
});
