import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ThemeSetting } from "../settings/storage";
import { resolveTheme, useDocumentTheme } from "./theme";

describe("resolveTheme", () => {
  it.each([
    ["light", false, "light"],
    ["dark", true, "dark"],
    ["system", true, "light"],
    ["system", false, "dark"],
  ] as const)("%s with a light preference %s is %s", (setting, prefersLight, expected) => {
    expect(resolveTheme(setting, prefersLight)).toBe(expected);
  });
});

describe("useDocumentTheme", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    delete document.documentElement.dataset.theme;
  });

  it("turns light without a reload when the platform switches from dark to light", () => {
    const listeners = new Set<() => void>();
    const query = {
      matches: false,
      addEventListener: (_: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
    };
    vi.stubGlobal("matchMedia", () => query);
    function Themed({ setting }: { setting: ThemeSetting }) {
      useDocumentTheme(setting);
      return null;
    }
    const view = render(<Themed setting="system" />);
    expect(document.documentElement.dataset.theme).toBe("dark");
    query.matches = true;
    act(() => listeners.forEach((listener) => listener()));
    expect(document.documentElement.dataset.theme).toBe("light");
    view.rerender(<Themed setting="dark" />);
    expect(document.documentElement.dataset.theme).toBe("dark");
    view.unmount();
    expect(listeners.size).toBe(0);
  });
});
