import { Earth, Folder } from "lucide-react";
import type { CSSProperties } from "react";
import { findTreeNode, type StripOrientation } from "../tabs/tabTree";
import { useBrowserWindow } from "../window/windowModel";
import { TabFavicon } from "./TabFavicon";
import { tabDisplayName } from "./tabRows";
import type { DropTarget, PageFeedback, TabDrag } from "./useTabDrag";

/** The card's size and shift: a pinned button, a strip row, or the grabbed row's own size. */
export function dragCardGeometry(drag: TabDrag, dropTarget: DropTarget | null, orientation: StripOrientation) {
  const pinnedLook = dropTarget ? dropTarget.container === "pinned" : drag.container === "pinned";
  const [width, height] = pinnedLook ? [36, 36] : orientation === "horizontal" ? [170, 40] : [drag.width, drag.height];
  const resized = width !== drag.width || height !== drag.height;
  const shift = resized ? { x: drag.grabX - width / 2, y: drag.grabY - height / 2 } : { x: 0, y: 0 };
  return { pinnedLook, width, height, shift };
}

/** What follows the pointer while a tab or folder is dragged (no card for a tab over the page). */
export function TabDragCard({ drag, dropTarget, pageFeedback, orientation }: { drag: TabDrag; dropTarget: DropTarget | null; pageFeedback: PageFeedback; orientation: StripOrientation }) {
  const { tabTree, tabs, tabNames } = useBrowserWindow();
  const node = findTreeNode(tabTree, drag.id);
  if (!node || pageFeedback === "split") return null;
  const { pinnedLook, width, height, shift } = dragCardGeometry(drag, dropTarget, orientation);
  const tab = node.type === "tab" ? tabs.find((candidate) => candidate.id === node.id) : undefined;
  const style: CSSProperties = { width, height, transform: `translate(${shift.x}px, ${shift.y}px)` };
  const classes = ["tab-drag-morph", pinnedLook ? "pinned-look" : "", pageFeedback === "invalid" ? "invalid" : ""].filter(Boolean).join(" ");
  let icon;
  if (node.type === "folder") icon = <Folder size={15} aria-hidden />;
  else if (tab) icon = <TabFavicon tab={tab} />;
  else icon = <Earth size={15} aria-hidden />;
  const title = node.type === "folder" ? node.title : tabDisplayName(node.id, tab, tabNames);
  return (
    <div className={classes} style={style}>
      <div className="tab-drag-card" style={{ opacity: pinnedLook ? 0 : 1 }}>
        {icon}
        <span className="tab-title">{title}</span>
      </div>
      {node.type === "tab" ? <div className="tab-drag-icon">{tab ? <TabFavicon tab={tab} /> : <Earth size={15} aria-hidden />}</div> : null}
    </div>
  );
}
