import type { SidebarSide, TabPosition } from "../settings/storage";

export interface Placement {
  tabPosition: TabPosition;
  sidebarSide: SidebarSide;
}

/** Tabs on the left or right also move the sidebar there; top and bottom leave it. */
export function withTabPosition(placement: Placement, tabPosition: TabPosition): Placement {
  const sidebarSide = tabPosition === "left" || tabPosition === "right" ? tabPosition : placement.sidebarSide;
  return { tabPosition, sidebarSide };
}

/** The sidebar's side also moves tabs kept in the sidebar; a top or bottom strip stays. */
export function withSidebarSide(placement: Placement, sidebarSide: SidebarSide): Placement {
  const inSidebar = placement.tabPosition === "left" || placement.tabPosition === "right";
  return { tabPosition: inSidebar ? sidebarSide : placement.tabPosition, sidebarSide };
}
