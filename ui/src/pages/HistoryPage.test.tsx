import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { HistoryPage } from "./HistoryPage";

const entry = (id: string, favicon?: string) => ({ id, url: `https://${id}.example/`, title: id, visitedAt: 1_700_000_000, ...(favicon ? { favicon } : {}) });

describe("HistoryPage", () => {
  it("shows each entry's favicon, a clock without one, and hides an icon that fails to load", () => {
    const { container } = render(
      <HistoryPage
        history={[entry("with", "data:image/png;base64,AAAA"), entry("broken", "data:image/png;base64,broken"), entry("without")]}
        search=""
        setSearch={() => {}}
        onOpen={() => {}}
        onClose={() => {}}
      />,
    );
    const items = [...container.querySelectorAll(".history-entry")];
    fireEvent.error(items[1]?.querySelector("img") as HTMLImageElement);
    const shown = items.map((item) => {
      const icon = item.querySelector("img");
      if (icon) return icon.style.visibility === "hidden" ? "hidden" : "favicon";
      return item.querySelector(".history-favicon-fallback") ? "clock" : "none";
    });
    expect(shown).toEqual(["favicon", "hidden", "clock"]);
  });
});
