import type { FormEvent } from "react";
import type { RegionHookInput, ToolbarOperations } from "../window/windowModel";
import { addressNavigation } from "./addressNavigation";

/** Focuses the find bar's field and selects its text in the next animation frame. */
function focusFindField(field: { current: HTMLInputElement | null }) {
  requestAnimationFrame(() => {
    field.current?.focus();
    field.current?.select();
  });
}

/** The toolbar's operations that the rest of the window runs. */
export function useToolbarOperations({ state, actions }: RegionHookInput): ToolbarOperations {
  const navigation = addressNavigation({
    activeTabId: () => state.current.activeTabId ?? undefined,
    showAddress: (url) => state.address.change({ text: url, suggestionsOpen: false }),
    closeSuggestions: () => state.address.change({ suggestionsOpen: false }),
    leaveInternalPage: (tabId) => actions.current.leaveInternalPage(tabId),
    setMessage: state.setMessage,
    blurAddress: () => state.addressFieldRef.current?.blur(),
  });
  return {
    openFindBar: () => {
      state.setFindBarOpen(true);
      focusFindField(state.findFieldRef);
    },
    closeFindBar: () => state.setFindBarOpen(false),
    openDownloadsPopover: (toggle = true) => state.setDownloadsPopoverOpen(toggle ? !state.downloadsPopoverOpen : true),
    navigateActiveTab: navigation.navigateActiveTab,
    submitAddress: (event?: FormEvent) => {
      event?.preventDefault();
      return navigation.navigateTyped(state.address.current().text);
    },
  };
}
