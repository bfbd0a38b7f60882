import { ChevronDown, ChevronRight, EyeOff, Folder, X } from "lucide-react";
import type { CSSProperties, KeyboardEvent, MouseEvent, SyntheticEvent } from "react";
import type { BrowserTab } from "../bridge/types";
import { PlainTextField, QuietButton } from "../bridge/controls";
import { PinnedTabButton, TabTreeItem } from "../tabs/TabTreeRows";
import type { DropZone, StripOrientation, TabTreeFolder } from "../tabs/tabTree";
import { useBrowserWindow } from "../window/windowModel";
import { TabFavicon } from "./TabFavicon";
import { tabDisplayName } from "./tabRows";
import { useContextMenuOpener } from "./useContextMenuOpener";

const stop = (event: SyntheticEvent) => event.stopPropagation();

/** Keeps clicks and pointer presses on a row's own controls from selecting or dragging the row. */
const ownControl = { onClick: stop, onPointerDown: stop, onDoubleClick: stop };

/**
 * The in-place name field of a tab or folder: focused with its text selected; Enter or leaving
 * saves, Escape cancels. Its keys stay in the field.
 */
function NameField({ label, text, onText, onSave, onCancel }: { label: string; text: string; onText: (text: string) => void; onSave: () => void; onCancel: () => void }) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    if (event.key === "Enter") {
      event.preventDefault();
      onSave();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    }
  };
  return (
    <PlainTextField
      label={label}
      className="tab-name-input"
      value={text}
      autoFocus
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => onText(event.currentTarget.value)}
      onKeyDown={onKeyDown}
      onBlur={onSave}
      {...ownControl}
    />
  );
}

export interface TreeRowPlacement {
  depth: number;
  orientation: StripOrientation;
  dropZone: DropZone | null;
  tabbable: boolean;
  /** Drawn inside a split row, which carries the indentation itself. */
  inSplit?: boolean;
}

/**
 * Indentation in a vertical list, capped so that a deeply nested row keeps at least 150 px of
 * the list's width for its icon and name.
 */
export function cappedIndent(pixels: number): string {
  return `min(${pixels}px, calc(100% - 150px))`;
}

/** The margin that nests rows in a horizontal strip: 10 px per level. */
function stripNesting(depth: number, orientation: StripOrientation): CSSProperties | undefined {
  return orientation === "horizontal" && depth > 0 ? { marginTop: depth * 10 } : undefined;
}

export function FolderRow({ folder, placement, dragged }: { folder: TabTreeFolder; placement: TreeRowPlacement; dragged: boolean }) {
  const { operations, sidebar } = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  const { depth, orientation } = placement;
  const edit = sidebar.editing.folder?.id === folder.id ? sidebar.editing.folder : null;
  const open = !folder.collapsed && !dragged;
  const toggle = () => operations.toggleTabFolder(folder.id);
  return (
    <TabTreeItem
      id={folder.id}
      depth={depth}
      expanded={open}
      dropZone={placement.dropZone}
      disabled={edit !== null}
      className="tab-sortable-item"
      label={`Folder ${folder.title}`}
      tabbable={placement.tabbable}
      onActivate={toggle}
      onContextMenu={(event: MouseEvent) => openMenu.atPointer(event, folder.id, "folder")}
    >
      <div style={stripNesting(depth, orientation)}>
        <div
          className="tab-folder-row"
          style={{ paddingLeft: orientation === "horizontal" ? 6 : cappedIndent(14 * depth) }}
          onClick={edit ? undefined : toggle}
        >
          <QuietButton
            className="folder-toggle"
            aria-label={`${open ? "Collapse" : "Expand"} ${folder.title}`}
            tabIndex={-1}
            {...ownControl}
            onClick={(event) => {
              event.stopPropagation();
              toggle();
            }}
          >
            {open ? <ChevronDown size={14} aria-hidden /> : <ChevronRight size={14} aria-hidden />}
          </QuietButton>
          <Folder size={15} aria-hidden className="folder-icon" />
          {edit ? (
            <NameField
              label="Tab folder name"
              text={edit.text}
              onText={sidebar.editing.setFolderText}
              onSave={() => sidebar.editing.saveTabFolderName(folder.id)}
              onCancel={sidebar.editing.cancelTabFolderName}
            />
          ) : (
            <span className="tab-title">{folder.title}</span>
          )}
        </div>
        {open && folder.children.length === 0 ? <div className="tab-folder-hint">Drop tabs here</div> : null}
      </div>
    </TabTreeItem>
  );
}

export function TabRow({ tabId, tab, placement }: { tabId: string; tab: BrowserTab; placement: TreeRowPlacement }) {
  const { operations, sidebar, tabNames, activeTabId } = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  const { depth, orientation, inSplit } = placement;
  const name = tabDisplayName(tabId, tab, tabNames);
  const edit = sidebar.editing.tab?.id === tabId ? sidebar.editing.tab : null;
  const active = activeTabId === tabId;
  const indent = orientation === "vertical" && !inSplit && depth > 0 ? depth * 14 + 7 : 0;
  const rowClass = ["tab-row", depth > 0 ? "nested-tab-row" : "", active ? "selected" : ""].filter(Boolean).join(" ");
  return (
    <TabTreeItem
      id={tabId}
      depth={depth}
      dropZone={placement.dropZone}
      disabled={edit !== null}
      className="tab-sortable-item"
      label={name}
      current={active}
      tabbable={placement.tabbable}
      onActivate={() => void operations.selectTab(tabId)}
      onContextMenu={(event: MouseEvent) => openMenu.atPointer(event, tabId, "tab")}
    >
      <div
        className={rowClass}
        data-tab-id={tabId}
        title={name}
        style={{
          ...(inSplit ? {} : stripNesting(depth, orientation)),
          ...(indent ? { marginLeft: cappedIndent(indent), width: `calc(100% - ${cappedIndent(indent)})` } : {}),
        }}
        onClick={() => void operations.selectTab(tabId)}
      >
        <TabFavicon tab={tab} />
        {edit ? (
          <NameField
            label="Tab name"
            text={edit.text}
            onText={sidebar.editing.setTabText}
            onSave={() => sidebar.editing.saveTabName(tabId)}
            onCancel={sidebar.editing.cancelTabName}
          />
        ) : (
          <span className="tab-title" onDoubleClick={() => operations.startRename(tabId, "tab")}>
            {name}
          </span>
        )}
        {tab.private ? (
          <span className="private-mark" role="img" aria-label="Private tab" title="Private tab">
            <EyeOff size={13} aria-hidden />
          </span>
        ) : null}
        <QuietButton
          className="row-action tab-close"
          aria-label={`Close ${name}`}
          title={`Close ${name}`}
          tabIndex={-1}
          {...ownControl}
          onClick={(event) => {
            event.stopPropagation();
            void operations.closeTab(tabId);
          }}
        >
          <X size={14} aria-hidden />
        </QuietButton>
      </div>
    </TabTreeItem>
  );
}

/** A tab of the pinned row: its favicon as a button, or its name field while it is renamed. */
export function PinnedTab({ tab, dropZone }: { tab: BrowserTab; dropZone: DropZone | null }) {
  const { operations, sidebar, tabNames, activeTabId } = useBrowserWindow();
  const openMenu = useContextMenuOpener();
  const name = tabDisplayName(tab.id, tab, tabNames);
  const edit = sidebar.editing.tab?.id === tab.id ? sidebar.editing.tab : null;
  if (edit) {
    return (
      <div className="pinned-tab-rename" title={`Rename ${name}`}>
        <NameField
          label="Tab name"
          text={edit.text}
          onText={sidebar.editing.setTabText}
          onSave={() => sidebar.editing.saveTabName(tab.id)}
          onCancel={sidebar.editing.cancelTabName}
        />
      </div>
    );
  }
  return (
    <PinnedTabButton
      id={`pinned:${tab.id}`}
      tabId={tab.id}
      title={name}
      selected={activeTabId === tab.id}
      compact={false}
      dropZone={dropZone}
      onClick={() => void operations.selectTab(tab.id)}
      onContextMenu={(event) => openMenu.atPointer(event, tab.id, "tab", 8)}
    >
      <TabFavicon tab={tab} />
    </PinnedTabButton>
  );
}
