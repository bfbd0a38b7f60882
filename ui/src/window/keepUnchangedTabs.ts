import type { BrowserTab } from "../bridge/types";

function sameFields(a: BrowserTab, b: BrowserTab): boolean {
  const keys = Object.keys(a) as (keyof BrowserTab)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

/**
 * The tab list to show for `next`: each tab whose fields all equal a shown tab of the same id is
 * that shown tab's object, and when every tab is unchanged and in the same order, the shown list
 * itself. A tab list the back end sends again unchanged (it sends one for every step of a page
 * load) then renders nothing, and a change to one tab leaves the others' objects as they were.
 */
export function keepUnchangedTabs(shown: readonly BrowserTab[], next: BrowserTab[]): BrowserTab[] {
  const shownById = new Map(shown.map((tab) => [tab.id, tab]));
  let unchanged = shown.length === next.length;
  const kept = next.map((tab, index) => {
    const before = shownById.get(tab.id);
    if (before !== undefined && sameFields(before, tab)) {
      if (shown[index] !== before) unchanged = false;
      return before;
    }
    unchanged = false;
    return tab;
  });
  return unchanged ? (shown as BrowserTab[]) : kept;
}
