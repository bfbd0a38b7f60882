import { errorText, invokeCommand } from "../bridge/backend";

/** What navigating the active tab from the UI needs of the window. */
export interface AddressNavigationContext {
  /** The window's active tab as it is now. */
  activeTabId: () => string | undefined;
  /** Shows the address in the field, with its suggestions closed. */
  showAddress: (url: string) => void;
  closeSuggestions: () => void;
  /** Turns an internal-page tab back into an ordinary tab. */
  leaveInternalPage: (tabId: string) => void;
  setMessage: (text: string) => void;
  blurAddress: () => void;
}

export interface AddressNavigation {
  /** Navigates the active tab to the text as typed (the address form and the start page's search). */
  navigateTyped: (text: string) => Promise<void>;
  /** Shows the address in the field and navigates the active tab there (suggestions, history, bookmarks). */
  navigateActiveTab: (url: string) => Promise<void>;
}

export function addressNavigation(context: AddressNavigationContext): AddressNavigation {
  const navigateTyped = async (text: string) => {
    const tabId = context.activeTabId();
    if (!tabId) return;
    context.closeSuggestions();
    context.leaveInternalPage(tabId);
    context.setMessage("");
    const navigation = invokeCommand("navigate", { tabId, url: text });
    context.blurAddress();
    try {
      await navigation;
    } catch (error) {
      context.setMessage(errorText(error));
    }
  };
  return {
    navigateTyped,
    async navigateActiveTab(url) {
      context.showAddress(url);
      await navigateTyped(url);
    },
  };
}
