import { describe, expect, it } from "vitest";
import type { BookmarkNode, HistoryEntry } from "../bridge/types";
import { buildAddressSuggestions, cycleIndex, parsePopupState } from "./suggestions";

const bookmark = (n: number | string, title: string, url: string): BookmarkNode => ({
  type: "bookmark",
  id: `b${n}`,
  title,
  url,
  description: "",
});
const visit = (url: string, title: string, visitedAt = 0): HistoryEntry => ({ id: url, url, title, visitedAt });

describe("buildAddressSuggestions", () => {
  it.each(["", "   ", "\t\n"])("gives nothing for %j", (text) => {
    expect(buildAddressSuggestions(text, [bookmark(1, "Anything", "https://a.example/")], [visit("https://b.example/", "B")])).toEqual([]);
  });

  it("matches a capitalised word with spaces around it against a lower-case title", () => {
    const rows = buildAddressSuggestions("  Recipes ", [bookmark(1, "best recipes", "https://food.example/")], []);
    expect(rows).toEqual([{ url: "https://food.example/", title: "best recipes", source: "Bookmark" }]);
  });

  it("takes at most eight rows, bookmarks first in tree order", () => {
    const bookmarks: BookmarkNode[] = [
      { type: "folder", id: "f", title: "Docs", children: Array.from({ length: 5 }, (_, i) => bookmark(i, `doc ${i}`, `https://docs.example/${i}`)) },
      ...Array.from({ length: 4 }, (_, i) => bookmark(10 + i, `doc ${10 + i}`, `https://docs.example/${10 + i}`)),
    ];
    const history = [visit("https://docs.example/h1", "doc h1"), visit("https://docs.example/h2", "doc h2"), visit("https://docs.example/h3", "doc h3")];
    const rows = buildAddressSuggestions("doc", bookmarks, history);
    expect(rows.map((row) => row.url)).toEqual([
      ...[0, 1, 2, 3, 4].map((i) => `https://docs.example/${i}`),
      ...[10, 11, 12].map((i) => `https://docs.example/${i}`),
    ]);
    expect(rows.every((row) => row.source === "Bookmark")).toBe(true);
  });

  it("gives one bookmark row for a bookmarked URL that is also in the history, and the newest visit only", () => {
    const rows = buildAddressSuggestions(
      "news",
      [bookmark(1, "News", "https://news.example/")],
      [visit("https://news.example/", "News today", 3), visit("https://other.example/news", "Latest", 2), visit("https://other.example/news", "Older", 1)],
    );
    expect(rows).toEqual([
      { url: "https://news.example/", title: "News", source: "Bookmark" },
      { url: "https://other.example/news", title: "Latest", source: "History" },
    ]);
  });

  it("uses the URL as the title of an untitled entry", () => {
    expect(buildAddressSuggestions("example.org", [], [visit("https://example.org/", "")])).toEqual([
      { url: "https://example.org/", title: "https://example.org/", source: "History" },
    ]);
  });

  it("skips entries without a URL", () => {
    expect(buildAddressSuggestions("blank", [bookmark(1, "blank", "")], [visit("", "blank page")])).toEqual([]);
  });
});

describe("cycleIndex", () => {
  it.each([
    [0, 5, -1, 4],
    [4, 5, 1, 0],
    [2, 5, 1, 3],
    [3, 0, 1, 0],
    [0, 0, -1, 0],
    [0, 1, -1, 0],
  ])("(%i, %i, %i) gives %i", (index, count, step, expected) => {
    expect(cycleIndex(index, count, step)).toBe(expected);
  });
});

describe("parsePopupState", () => {
  const row = { url: "https://a.example/", title: "A", source: "History" };
  it.each([
    ["", { rows: [], selectedIndex: 0 }],
    ["?page=address-suggestions", { rows: [], selectedIndex: 0 }],
    ["?initial=%7Bnot%20json", { rows: [], selectedIndex: 0 }],
    [`?initial=${encodeURIComponent(JSON.stringify({ rows: [row], selectedIndex: 0 }))}`, { rows: [row], selectedIndex: 0 }],
    [`?initial=${encodeURIComponent(JSON.stringify({ rows: [row, { url: 1 }, null], selectedIndex: "2" }))}`, { rows: [row], selectedIndex: 0 }],
    ["?initial=42", { rows: [], selectedIndex: 0 }],
  ])("%s gives %j", (search, expected) => {
    expect(parsePopupState(search)).toEqual(expected);
  });
});
