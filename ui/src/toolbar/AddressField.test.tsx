import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { uninstallRecordingShell } from "../testing/recordingShell";
import { windowRenders } from "../testing/windowRenders";
import { settle, startWindow } from "../testing/windowTest";

vi.mock("../window/useWindowState", async (importOriginal) => (await import("../testing/windowRenders")).countWindowRenders(importOriginal));

afterEach(uninstallRecordingShell);

const addressField = () => screen.getByLabelText<HTMLInputElement>("Search or enter address");
const startPageField = () => screen.getByLabelText<HTMLInputElement>("Search the web");

const bookmarks = [
  { type: "folder", id: "folder-work", title: "Work", children: [{ type: "bookmark", id: "bm-docs", title: "Docs home", url: "https://docs.example.org/", description: "" }] },
];
const history = [
  { id: "2", url: "https://docs.example.org/guide", title: "The guide", visitedAt: 1_800_000_000 },
  { id: "1", url: "https://news.example.com/", title: "News", visitedAt: 1_799_999_000 },
];

describe("typing in the address field", () => {
  it("renders the field alone, not the window, and sends the popup the rows of each text", async () => {
    const { shell } = await startWindow({ answers: { load_bookmarks: { value: bookmarks }, get_history: { value: history }, search_history: { value: history } } });
    const rendersBefore = windowRenders.count;
    const popupRows = () => shell.argsOf("control_address_suggestions_popover").at(-1);
    const titles = (request: Record<string, unknown> | undefined) => (request?.rows as { title: string }[]).map((row) => row.title);

    fireEvent.change(addressField(), { target: { value: "doc" } });
    expect(popupRows()).toMatchObject({ action: "show", selectedIndex: 0 });
    expect(titles(popupRows())).toEqual(["Docs home", "The guide"]);
    fireEvent.keyDown(addressField(), { key: "ArrowDown" });
    expect(popupRows()).toMatchObject({ action: "show", selectedIndex: 1 });
    fireEvent.change(addressField(), { target: { value: "news" } });
    expect(popupRows()).toMatchObject({ action: "show", selectedIndex: 0 });
    expect(titles(popupRows())).toEqual(["News"]);
    fireEvent.keyDown(addressField(), { key: "Escape" });
    expect(popupRows()).toMatchObject({ action: "close" });
    await settle();

    expect(addressField().value).toBe("news");
    expect(windowRenders.count).toBe(rendersBefore);
  });

  it("shows one text in the address field and the start page's search field, and Enter there submits it", async () => {
    const { shell } = await startWindow({ activeTabId: "tab-3" });
    fireEvent.change(startPageField(), { target: { value: "from the start page" } });
    expect(addressField().value).toBe("from the start page");
    fireEvent.change(addressField(), { target: { value: "from the toolbar" } });
    expect(startPageField().value).toBe("from the toolbar");

    await act(async () => {
      fireEvent.submit(startPageField().form as HTMLFormElement);
    });
    expect(shell.argsOf("navigate")).toEqual([{ tabId: "tab-3", url: "from the toolbar" }]);
  });
});

describe("a new history list from the back end", () => {
  it("renders the address field alone, not the window, and the suggestions come from it", async () => {
    const { shell } = await startWindow({ answers: { load_bookmarks: { value: bookmarks }, get_history: { value: history }, search_history: { value: history } } });
    // The history page's first search answers a moment after start; it comes first.
    await waitFor(() => expect(shell.commands()).toContain("search_history"));
    await settle();
    const rendersBefore = windowRenders.count;
    const fresh = { id: "3", url: "https://fresh.example.net/", title: "Fresh page", visitedAt: 1_800_000_100 };

    act(() => shell.emit("browser://history-changed", [fresh, ...history]));
    await settle();
    expect(windowRenders.count).toBe(rendersBefore);

    fireEvent.change(addressField(), { target: { value: "fresh" } });
    const rows = shell.argsOf("control_address_suggestions_popover").at(-1)?.rows as { title: string }[];
    expect(rows.map((row) => row.title)).toEqual(["Fresh page"]);
  });
});
