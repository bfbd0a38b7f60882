import { useState } from "react";
import { invokeCommand } from "../bridge/backend";
import type { FilterSettingsView } from "../bridge/types";
import type { FilterUpdateProgress, FilteringState } from "../pages/PrivacySection";

export interface FilteringContext {
  settings: FilterSettingsView | null;
  setSettings: (settings: FilterSettingsView) => void;
  currentSite: string;
  fail: (error: unknown) => void;
}

/** The Settings page's content-filter controls: each sets busy, awaits its command and shows the answer. */
export function useFiltering({ settings, setSettings, currentSite, fail }: FilteringContext): FilteringState {
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<FilterUpdateProgress | undefined>(undefined);

  const run = async (command: string, args: object) => {
    setBusy(true);
    try {
      setSettings(await invokeCommand<FilterSettingsView>(command, args));
    } catch (error) {
      fail(error);
    } finally {
      setBusy(false);
    }
  };

  return {
    settings: settings ?? undefined,
    busy,
    progress,
    currentSite,
    setFilteringEnabled: (enabled) => void run("set_filtering_enabled", { enabled }),
    setFilterSiteException: (enabled) => {
      if (currentSite === "") return;
      void run("set_filter_site_exception", { domain: currentSite, enabled });
    },
    updateFilterList: () => {
      setProgress({ phase: "downloading", receivedBytes: 0, totalBytes: null });
      void run("update_filter_list", {}).finally(() => setProgress(undefined));
    },
  };
}
