import { ChevronDown, ChevronRight, EyeOff, Folder, X } from "lucide-react";
import { memo, type CSSProperties, type KeyboardEvent, type SyntheticEvent } from "react";
import type { BrowserTab } from "../bridge/types";
import { PlainTextField, QuietButton } from "../bridge/controls";
import { PinnedTabButton, TabTreeItem } from "../tabs/TabTreeRows";
import type { DropZone, StripOrientation, TabTreeFolder } from "../tabs/tabTree";
import type { NameEdit } from "../window/windowModel";
import { TabIcon } from "./TabFavicon";
import type { TabRowActions } from "./tabRowActions";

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

/**
 * Whether a row's props are the same: each by identity, its placement by its fields (the list
 * makes a new placement on every render).
 */
function sameRowProps<P extends { placement: TreeRowPlacement }>(before: P, after: P): boolean {
  const keys = Object.keys(after) as (keyof P)[];
  if (keys.length !== Object.keys(before).length) return false;
  const a = before.placement;
  const b = after.placement;
  const samePlacement =
    a.depth === b.depth && a.orientation === b.orientation && a.dropZone === b.dropZone && a.tabbable === b.tabbable && a.inSplit === b.inSplit;
  return samePlacement && keys.every((key) => key === "placement" || Object.is(before[key], after[key]));
}

export interface FolderRowProps {
  folder: TabTreeFolder;
  placement: TreeRowPlacement;
  dragged: boolean;
  /** The folder's title while it is being renamed. */
  edit: NameEdit | null;
  actions: TabRowActions;
}

export const FolderRow = memo(function FolderRow({ folder, placement, dragged, edit, actions }: FolderRowProps) {
  const { depth, orientation } = placement;
  const open = !folder.collapsed && !dragged;
  const toggle = () => actions.toggleTabFolder(folder.id);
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
      onContextMenu={(event) => actions.openMenuAtPointer(event, folder.id, "folder")}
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
              onText={actions.setFolderText}
              onSave={() => actions.saveTabFolderName(folder.id)}
              onCancel={actions.cancelTabFolderName}
            />
          ) : (
            <span className="tab-title">{folder.title}</span>
          )}
        </div>
        {open && folder.children.length === 0 ? <div className="tab-folder-hint">Drop tabs here</div> : null}
      </div>
    </TabTreeItem>
  );
}, sameRowProps);

/** What a tab's row or pinned button shows besides the tab record itself. */
export interface TabLook {
  tab: BrowserTab;
  /** The tab's custom name, or its title. */
  name: string;
  active: boolean;
  /** The tab's name while it is being renamed. */
  edit: NameEdit | null;
  favicon: string | undefined;
  actions: TabRowActions;
}

export const TabRow = memo(function TabRow({ tab, name, active, edit, favicon, actions, placement }: TabLook & { placement: TreeRowPlacement }) {
  const tabId = tab.id;
  const { depth, orientation, inSplit } = placement;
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
      onActivate={() => actions.selectTab(tabId)}
      onContextMenu={(event) => actions.openMenuAtPointer(event, tabId, "tab")}
    >
      <div
        className={rowClass}
        data-tab-id={tabId}
        title={name}
        style={{
          ...(inSplit ? {} : stripNesting(depth, orientation)),
          ...(indent ? { marginLeft: cappedIndent(indent), width: `calc(100% - ${cappedIndent(indent)})` } : {}),
        }}
        onClick={() => actions.selectTab(tabId)}
      >
        <TabIcon tab={tab} favicon={favicon} onBroken={() => actions.dropFavicon(tabId)} />
        {edit ? (
          <NameField
            label="Tab name"
            text={edit.text}
            onText={actions.setTabText}
            onSave={() => actions.saveTabName(tabId)}
            onCancel={actions.cancelTabName}
          />
        ) : (
          <span className="tab-title" onDoubleClick={() => actions.startRename(tabId, "tab")}>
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
            actions.closeTab(tabId);
          }}
        >
          <X size={14} aria-hidden />
        </QuietButton>
      </div>
    </TabTreeItem>
  );
}, sameRowProps);

/** A tab of the pinned row: its favicon as a button, or its name field while it is renamed. */
export const PinnedTab = memo(function PinnedTab({ tab, name, active, edit, favicon, actions, dropZone }: TabLook & { dropZone: DropZone | null }) {
  if (edit) {
    return (
      <div className="pinned-tab-rename" title={`Rename ${name}`}>
        <NameField
          label="Tab name"
          text={edit.text}
          onText={actions.setTabText}
          onSave={() => actions.saveTabName(tab.id)}
          onCancel={actions.cancelTabName}
        />
      </div>
    );
  }
  return (
    <PinnedTabButton
      id={`pinned:${tab.id}`}
      tabId={tab.id}
      title={name}
      selected={active}
      compact={false}
      dropZone={dropZone}
      onClick={() => actions.selectTab(tab.id)}
      onContextMenu={(event) => actions.openMenuAtPointer(event, tab.id, "tab", 8)}
    >
      <TabIcon tab={tab} favicon={favicon} onBroken={() => actions.dropFavicon(tab.id)} />
    </PinnedTabButton>
  );
});
