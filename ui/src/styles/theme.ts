import { useEffect, useState } from "react";
import type { ThemeSetting } from "../settings/storage";

export type AppliedTheme = "light" | "dark";

const lightSchemeQuery = "(prefers-color-scheme: light)";

/** The theme a setting shows: "system" follows the platform's light preference, else dark. */
export function resolveTheme(setting: ThemeSetting, platformPrefersLight: boolean): AppliedTheme {
  if (setting === "system") return platformPrefersLight ? "light" : "dark";
  return setting;
}

function platformPrefersLight(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(lightSchemeQuery).matches;
}

/**
 * Keeps the document's `data-theme` in step with the setting and, for "system", with the
 * platform's colour-scheme preference as it changes.
 */
export function useDocumentTheme(setting: ThemeSetting): AppliedTheme {
  const [prefersLight, setPrefersLight] = useState(platformPrefersLight);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(lightSchemeQuery);
    const update = () => setPrefersLight(query.matches);
    update();
    query.addEventListener("change", update);
    return () => query.removeEventListener("change", update);
  }, []);
  const theme = resolveTheme(setting, prefersLight);
  useEffect(() => {
    document.documentElement.dataset.theme = theme;
  }, [theme]);
  return theme;
}
