import { render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { FilterSettingsView } from "../bridge/types";
import { PrivacySection, type FilteringState } from "./PrivacySection";

const loaded: FilterSettingsView = { enabled: false, sourceUrl: "", updatedAt: null, acceptedRules: 10, exceptions: ["example.com"] };

function filtering(change: Partial<FilteringState>): FilteringState {
  return {
    settings: loaded,
    busy: false,
    progress: undefined,
    currentSite: "",
    setFilteringEnabled: vi.fn(),
    setFilterSiteException: vi.fn(),
    updateFilterList: vi.fn(),
    ...change,
  };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("PrivacySection", () => {
  it.each([
    ["before the settings arrived", { settings: undefined }, { "Turn on": true, "Update EasyList": false, "Disable for site": true }],
    ["while busy", { busy: true, currentSite: "other.example" }, { "Turn on": true, "Updating…": true, "Disable for site": true }],
    ["loaded, with a site", { currentSite: "other.example" }, { "Turn on": false, "Update EasyList": false, "Disable for site": false }],
    ["loaded, on an excepted site", { currentSite: "example.com" }, { "Turn on": false, "Update EasyList": false, "Enable for site": false }],
  ])("%s", (_case, change, disabled) => {
    render(<PrivacySection onNewPrivateTab={() => {}} onClearData={() => {}} filtering={filtering(change)} />);
    for (const [name, expected] of Object.entries(disabled)) expect(button(name).disabled, name).toBe(expected);
  });

  it("shows the update's status line and progress bar while busy", () => {
    render(
      <PrivacySection
        onNewPrivateTab={() => {}}
        onClearData={() => {}}
        filtering={filtering({ busy: true, progress: { phase: "downloading", receivedBytes: 0, totalBytes: null } })}
      />,
    );
    expect(screen.getByRole("status").textContent).toBe("Connecting to EasyList…");
    expect(screen.getByRole("progressbar", { name: "EasyList download progress" })).toBeTruthy();
  });
});
