import { describe, expect, it } from "vitest";
import type { BrowserTab } from "../bridge/types";
import { keepUnchangedTabs } from "./keepUnchangedTabs";

const tab = (id: string, fields: Partial<BrowserTab> = {}): BrowserTab => ({
  id, windowLabel: "main", url: `https://${id}.example/`, title: id, loading: false, canGoBack: false, canGoForward: false, active: false, private: false, zoom: 1, ...fields,
});

describe("keepUnchangedTabs", () => {
  const shown = [tab("a", { active: true }), tab("b"), tab("c")];

  it("answers the shown list itself when the same tabs come again in the same order", () => {
    expect(keepUnchangedTabs(shown, shown.map((each) => ({ ...each })))).toBe(shown);
  });

  it.each([
    ["a title changed", [tab("a", { active: true }), tab("b", { title: "New" }), tab("c")], [true, false, true]],
    ["a tab started loading", [tab("a", { active: true }), tab("b"), tab("c", { loading: true })], [true, true, false]],
    ["the tabs moved", [tab("c"), tab("a", { active: true }), tab("b")], [true, true, true]],
    ["a tab closed", [tab("a", { active: true }), tab("c")], [true, true]],
    ["a tab opened", [tab("a", { active: true }), tab("b"), tab("c"), tab("d")], [true, true, true, false]],
    ["a field came that the shown tab lacks", [tab("a", { active: true }), { ...tab("b"), extra: 1 } as BrowserTab, tab("c")], [true, false, true]],
  ])("%s: a new list, keeping the objects of the unchanged tabs", (_case, next, keptObjects) => {
    const result = keepUnchangedTabs(shown, next);
    expect(result).not.toBe(shown);
    expect(result).toEqual(next);
    expect(result.map((each) => shown.includes(each))).toEqual(keptObjects);
  });

  it("keeps nothing from an empty list", () => {
    const next = [tab("a")];
    expect(keepUnchangedTabs([], next)).toEqual(next);
    expect(keepUnchangedTabs(shown, [])).toEqual([]);
  });
});
