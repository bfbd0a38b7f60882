import type { RegionHookInput, ToolbarOperations } from "../window/windowModel";

/** The toolbar's operations that the rest of the window runs. */
export function useToolbarOperations({ state }: RegionHookInput): ToolbarOperations {
  return {
    openFindBar: () => state.setFindBarOpen(true),
    closeFindBar: () => state.setFindBarOpen(false),
    openDownloadsPopover: (toggle = true) => state.setDownloadsPopoverOpen(toggle ? !state.downloadsPopoverOpen : true),
    navigateActiveTab: async () => {},
    submitAddress: async (event) => event?.preventDefault(),
  };
}
