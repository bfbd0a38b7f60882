import type { PageAreaOperations, RegionHookInput } from "../window/windowModel";

/** The page area's operations: internal pages, history, split view. */
export function usePageAreaOperations({ state }: RegionHookInput): PageAreaOperations {
  return {
    openHistoryPage: async () => {},
    openAllDownloadsPage: async () => {},
    openSettingsPage: async () => {},
    openShortcutsPage: async () => {},
    leaveInternalPage: () => {},
    openHistoryEntry: async () => {},
    confirmClearHistory: async () => {},
    dropTabIntoSplit: async () => {},
    closeSplitView: async () => state.setSplit(null),
  };
}
