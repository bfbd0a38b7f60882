import { ChevronDown, ChevronRight } from "lucide-react";
import { useRef, useState, type Key } from "react";
import { Menu, MenuItem, Popover, Separator } from "react-aria-components";
import { useOverPageArea } from "../pageArea/overPageArea";

export type SplitSide = "left" | "right" | "top" | "bottom";

/** The sides a tab can take in a split view, as the menu offers them. */
export const splitSides: readonly { id: `split-${SplitSide}`; label: string; side: SplitSide }[] = [
  { id: "split-left", label: "Left", side: "left" },
  { id: "split-right", label: "Right", side: "right" },
  { id: "split-top", label: "Up", side: "top" },
  { id: "split-bottom", label: "Down", side: "bottom" },
];

export interface ContextMenuTarget {
  id: string;
  type: "tab" | "folder";
  x: number;
  y: number;
}

export interface TabContextMenuProps {
  kind: "tab" | "folder";
  target: ContextMenuTarget;
  onClose: () => void;
  onRename: () => void;
  /** Folder menu: dissolve the folder, keeping its tabs where it was. */
  onDeleteFolder?: () => void;
  /** Tab menu. */
  pinned?: boolean;
  isWebsite?: boolean;
  inSplit?: boolean;
  folders?: readonly { id: string; title: string }[];
  onTogglePin?: () => void;
  onReload?: () => void;
  onNewTabBelow?: () => void;
  onDuplicate?: () => void;
  onSplit?: (side: SplitSide) => void;
  onUnsplit?: () => void;
  onMoveToFolder?: (folderId: string) => void;
  onCloseTab?: () => void;
}

type InlineList = "split" | "group" | null;

/** The context menu of a tab or tab-folder row in the sidebar. */
export function TabContextMenu(props: TabContextMenuProps) {
  const { kind, target, onClose } = props;
  const anchor = useRef<HTMLDivElement>(null);
  // The menu and its inline lists may reach over the page area, which makes room while it is open.
  const overPage = useOverPageArea();
  const [openList, setOpenList] = useState<InlineList>(null);
  const folders = props.folders ?? [];

  // Choosing an item closes the menu first; its effect runs in a later task.
  const run = (handler: (() => void) | undefined) => {
    onClose();
    if (handler) setTimeout(handler, 0);
  };
  const toggleList = (list: Exclude<InlineList, null>) => setOpenList((current) => (current === list ? null : list));

  const onAction = (key: Key) => {
    const id = String(key);
    if (kind === "folder") {
      if (id === "rename") run(props.onRename);
      else if (id === "delete-folder") run(props.onDeleteFolder);
      return;
    }
    if (id === "split" || id === "group") return toggleList(id);
    const side = splitSides.find((entry) => entry.id === id);
    if (side) return run(props.onSplit && (() => props.onSplit?.(side.side)));
    if (id.startsWith("group-")) {
      const folderId = id.slice("group-".length);
      return run(props.onMoveToFolder && (() => props.onMoveToFolder?.(folderId)));
    }
    const handlers: Record<string, (() => void) | undefined> = {
      rename: props.onRename,
      pin: props.onTogglePin,
      reload: props.onReload,
      "new-below": props.onNewTabBelow,
      duplicate: props.onDuplicate,
      unsplit: props.onUnsplit,
      close: props.onCloseTab,
    };
    if (id in handlers) run(handlers[id]);
  };

  const chevron = (list: InlineList) => (openList === list ? <ChevronDown size={14} /> : <ChevronRight size={14} />);
  const submenuItem = "react-aria-MenuItem context-submenu-item";

  return (
    <>
      <div ref={anchor} className="context-menu-anchor" style={{ left: target.x, top: target.y }} />
      <Popover
        ref={overPage}
        triggerRef={anchor}
        isOpen
        onOpenChange={(open) => {
          if (!open) onClose();
        }}
        placement="bottom start"
        offset={2}
        className="react-aria-Popover sidebar-context-popover"
      >
        {kind === "folder" ? (
          <Menu className="react-aria-Menu sidebar-context-menu" aria-label="Tab folder actions" autoFocus="first" onAction={onAction}>
            <MenuItem id="rename">Rename</MenuItem>
            <MenuItem id="delete-folder">Delete folder</MenuItem>
          </Menu>
        ) : (
          <Menu className="react-aria-Menu sidebar-context-menu" aria-label="Tab actions" autoFocus="first" onAction={onAction}>
            <MenuItem id="rename">Rename</MenuItem>
            <MenuItem id="pin">{props.pinned ? "Unpin" : "Pin"}</MenuItem>
            <MenuItem id="reload" isDisabled={!props.isWebsite}>
              Reload
            </MenuItem>
            <MenuItem id="new-below">New tab below</MenuItem>
            <MenuItem id="duplicate">Duplicate</MenuItem>
            <Separator />
            <MenuItem id="split" textValue="Split" isDisabled={!props.isWebsite}>
              <span>Split</span>
              {chevron("split")}
            </MenuItem>
            {openList === "split"
              ? splitSides.map((entry) => (
                  <MenuItem key={entry.id} id={entry.id} className={submenuItem}>
                    {entry.label}
                  </MenuItem>
                ))
              : null}
            {openList === "split" && props.inSplit ? (
              <MenuItem id="unsplit" className={submenuItem}>
                Unsplit from other tab
              </MenuItem>
            ) : null}
            <MenuItem id="group" textValue="Move to group" isDisabled={folders.length === 0}>
              <span>Move to group</span>
              {chevron("group")}
            </MenuItem>
            {openList === "group"
              ? folders.map((folder) => (
                  <MenuItem key={folder.id} id={`group-${folder.id}`} className={submenuItem}>
                    {folder.title}
                  </MenuItem>
                ))
              : null}
            <Separator />
            <MenuItem id="close">Close tab</MenuItem>
          </Menu>
        )}
      </Popover>
    </>
  );
}
