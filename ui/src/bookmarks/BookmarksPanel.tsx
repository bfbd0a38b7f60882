import "./bookmarks.css";
import {
  closestCenter,
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import { Folder, FolderPlus, Plus, Star, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type FormEvent, type MouseEvent } from "react";
import { errorText, invokeCommand } from "../bridge/backend";
import { PlainTextField, QuietButton } from "../bridge/controls";
import { currentDesktopShell } from "../bridge/desktopShell";
import type { BookmarkLink, BookmarkNode, BrowserTab } from "../bridge/types";
import { rovingTabStop } from "../tabs/rovingTabStop";
import { dropZoneAt, findTreeEntry, flattenTree, folderIdsOf, newFolderTitle, type DropZone } from "../tabs/tabTree";
import { itemsStayInPlace } from "../tabs/itemsStayInPlace";
import { TreeKeyboardScope } from "../tabs/TreeKeyboardScope";
import { BookmarkForm } from "./BookmarkForm";
import { closedBookmarkForm, submitBookmarkForm, type BookmarkFormState } from "./bookmarkForm";
import { filterBookmarks, newBookmarkFolder, type BookmarkAction, type BookmarkState } from "./bookmarkModel";
import type { BookmarkEdit } from "./bookmarkSync";
import { BookmarkTreeRow } from "./BookmarkTreeRow";

/** How long a dragged bookmark hovers inside a closed folder before it opens. */
export const folderOpenDelayMs = 600;

export interface BookmarksPanelProps {
  state: BookmarkState;
  /** Changes of what is shown only (open folders). */
  dispatch: (action: BookmarkAction) => void;
  /** Changes of the tree: shown at once and saved. */
  edit: (edit: BookmarkEdit) => void;
  activeTab: BrowserTab | undefined;
  tabFavicons: Readonly<Record<string, string>>;
  openBookmark: (url: string) => void;
  setMessage: (text: string) => void;
}

interface FolderNameEdit {
  id: string;
  text: string;
}

/** Bookmark menu entries, by node type: [id, label]. */
const folderMenu = [
  ["new-bookmark", "New Bookmark"],
  ["new-folder", "New Folder"],
  ["rename", "Rename"],
  ["delete", "Delete Folder"],
] as const;
const bookmarkMenu = [
  ["open-new-tab", "Open Link in New Tab"],
  ["open-new-window", "Open Link in New Window"],
  ["edit", "Edit"],
] as const;

/** The bookmarks panel of the sidebar: search, add, edit, rename, delete, drag and open. */
export function BookmarksPanel({ state, dispatch, edit, activeTab, tabFavicons, openBookmark, setMessage }: BookmarksPanelProps) {
  const [search, setSearch] = useState("");
  const [focusedRow, setFocusedRow] = useState("");
  const [form, setForm] = useState<BookmarkFormState>(closedBookmarkForm);
  const [folderName, setFolderName] = useState<FolderNameEdit | undefined>(undefined);
  const [drag, setDrag] = useState<{ id: string; depth: number } | undefined>(undefined);
  const [dropTarget, setDropTarget] = useState<{ overId: string; zone: DropZone } | undefined>(undefined);
  const folderTimer = useRef<{ folderId: string; timer: number } | undefined>(undefined);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  const query = search.trim();
  const filtered = useMemo(() => filterBookmarks(state.nodes, query), [state.nodes, query]);
  const { rows, openFolders } = useMemo(() => {
    const open = new Set(query !== "" ? folderIdsOf(filtered) : state.expandedFolderIds);
    if (drag) open.delete(drag.id);
    return { rows: flattenTree(filtered, open), openFolders: open };
  }, [filtered, query, state.expandedFolderIds, drag]);
  const rowIds = rows.map((row) => row.node.id);
  const tabbable = rovingTabStop(rowIds, focusedRow);

  const cancelFolderTimer = () => {
    if (folderTimer.current) window.clearTimeout(folderTimer.current.timer);
    folderTimer.current = undefined;
  };
  useEffect(() => cancelFolderTimer, []);

  const closeForm = () => setForm(closedBookmarkForm);
  const startNewBookmark = (folderId?: string) => {
    if (folderId) {
      dispatch({ type: "folderExpanded", id: folderId });
      setSearch("");
    }
    setForm({ ...closedBookmarkForm, adding: true, destinationId: folderId ?? null });
  };
  const editBookmark = (bookmark: BookmarkLink) =>
    setForm({ adding: false, destinationId: null, editedId: bookmark.id, title: bookmark.title, address: bookmark.url, description: bookmark.description ?? "" });
  const createBookmarkFolder = (parentId?: string) => {
    const folder = newBookmarkFolder();
    edit({ type: "added", node: folder, parentId: parentId ?? null });
    setFolderName({ id: folder.id, text: newFolderTitle });
  };
  const renameBookmarkFolder = () => {
    if (!folderName) return;
    edit({ type: "folderRenamed", id: folderName.id, title: folderName.text.trim() || newFolderTitle });
    setFolderName(undefined);
  };
  const deleteBookmarkNode = (node: BookmarkNode) => {
    if (node.type === "folder" && !window.confirm(`Delete “${node.title}” and everything inside it?`)) return;
    edit({ type: "removed", id: node.id });
  };
  const submitForm = (event: FormEvent) => {
    event.preventDefault();
    const favicon = activeTab && activeTab.url === form.address.trim() ? tabFavicons[activeTab.id] : undefined;
    const result = submitBookmarkForm(form, state.nodes, () => crypto.randomUUID(), favicon);
    if ("ignored" in result) return;
    if ("message" in result) {
      setMessage(result.message);
      return;
    }
    edit(result.edit);
    closeForm();
    setMessage("");
  };

  const showBookmarkMenu = async (event: MouseEvent<HTMLElement>, node: BookmarkNode) => {
    const target = event.target as HTMLElement;
    if (target.closest("input, textarea")) return;
    event.preventDefault();
    event.stopPropagation();
    const shell = currentDesktopShell();
    const items = (node.type === "folder" ? folderMenu : bookmarkMenu).map(([id, label]) => ({ id, label }));
    try {
      if (!shell) throw "The desktop back end is not available";
      const chosen = await shell.popupMenu(items, event.clientX, event.clientY);
      if (node.type === "folder") {
        if (chosen === "new-bookmark") startNewBookmark(node.id);
        else if (chosen === "new-folder") {
          setSearch("");
          createBookmarkFolder(node.id);
        } else if (chosen === "rename") setFolderName({ id: node.id, text: node.title });
        else if (chosen === "delete") deleteBookmarkNode(node);
      } else if (chosen === "open-new-tab") await invokeCommand("open_link_in_new_tab", { url: node.url });
      else if (chosen === "open-new-window") await invokeCommand("open_link_in_new_window", { url: node.url });
      else if (chosen === "edit") editBookmark(node);
    } catch (error) {
      setMessage(errorText(error));
    }
  };

  /** The drop target under the dragged node, none off the tree, or an error text for a row that vanished. */
  const zoneOf = (event: DragMoveEvent | DragEndEvent): { target?: { overId: string; zone: DropZone }; error?: string } => {
    const { active, over } = event;
    if (!over || over.id === active.id) return {};
    const entry = findTreeEntry(state.nodes, String(over.id));
    if (!entry) return { error: `Bookmark drop target ${String(over.id)} was not found` };
    const moving = active.rect.current.translated;
    if (!moving) return {};
    const centre = moving.top + moving.height / 2;
    return { target: { overId: entry.node.id, zone: dropZoneAt(centre, over.rect.top, over.rect.height, entry.node.type === "folder") } };
  };
  const onDragStart = ({ active }: DragStartEvent) => {
    const id = String(active.id);
    setDrag({ id, depth: rows.find((row) => row.node.id === id)?.depth ?? 0 });
  };
  const onDragMove = (event: DragMoveEvent) => {
    const { target: next, error } = zoneOf(event);
    if (error) {
      console.warn(error);
      return;
    }
    setDropTarget((current) => (current?.overId === next?.overId && current?.zone === next?.zone ? current : next));
    const folderId = next?.zone === "inside" ? next.overId : undefined;
    if (folderId && !state.expandedFolderIds.includes(folderId)) {
      if (folderTimer.current?.folderId === folderId) return;
      cancelFolderTimer();
      const timer = window.setTimeout(() => {
        folderTimer.current = undefined;
        dispatch({ type: "folderExpanded", id: folderId });
      }, folderOpenDelayMs);
      folderTimer.current = { folderId, timer };
    } else {
      cancelFolderTimer();
    }
  };
  const endDrag = () => {
    cancelFolderTimer();
    setDropTarget(undefined);
    setDrag(undefined);
  };
  const onDragEnd = (event: DragEndEvent) => {
    const { target, error } = zoneOf(event);
    if (error) console.warn(error);
    if (target && drag) {
      edit({ type: "moved", activeId: drag.id, overId: target.overId, zone: target.zone, originDepth: drag.depth, horizontalDelta: event.delta.x });
    }
    endDrag();
  };

  const dragged = drag ? findTreeEntry(state.nodes, drag.id)?.node : undefined;
  const formView = <BookmarkForm form={form} nodes={state.nodes} onChange={(change) => setForm((current) => ({ ...current, ...change }))} onSubmit={submitForm} onCancel={closeForm} />;

  return (
    <div className="bookmark-manager">
      <div className="bookmark-toolbar">
        <div className="bookmark-search">
          <PlainTextField label="Search bookmarks" placeholder="Find a bookmark" value={search} onChange={(event) => setSearch(event.target.value)} />
          {search !== "" ? (
            <QuietButton className="row-icon-button bookmark-search-clear" aria-label="Clear bookmarks search" onClick={() => setSearch("")}>
              <X size={14} />
            </QuietButton>
          ) : null}
        </div>
        <QuietButton className="bookmark-add" onClick={() => startNewBookmark()}>
          <Plus size={15} /> Bookmark
        </QuietButton>
        <QuietButton className="bookmark-add-folder" onClick={() => createBookmarkFolder()}>
          <FolderPlus size={15} /> Folder
        </QuietButton>
      </div>
      {form.adding ? formView : null}
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragStart={onDragStart} onDragMove={onDragMove} onDragEnd={onDragEnd} onDragCancel={endDrag}>
        {rows.length > 0 ? (
          <div role="tree" aria-label="Saved bookmarks" className={drag ? "bookmark-list bookmark-tree bookmark-dnd-list is-dragging" : "bookmark-list bookmark-tree bookmark-dnd-list"}>
            <TreeKeyboardScope
              disabled={drag !== undefined}
              onToggle={(item) => {
                const id = item.dataset.bookmarkId;
                if (id) dispatch({ type: "folderToggled", id });
              }}
              onFocusItem={(item) => setFocusedRow(item.dataset.bookmarkId ?? "")}
            >
              <SortableContext items={rowIds} strategy={itemsStayInPlace}>
                {rows.map(({ node, depth }) => (
                  <BookmarkTreeRow
                    key={node.id}
                    node={node}
                    depth={depth}
                    expanded={openFolders.has(node.id)}
                    dropZone={dropTarget?.overId === node.id ? dropTarget.zone : null}
                    editing={!form.adding && form.editedId === node.id}
                    renaming={folderName?.id === node.id}
                    folderNameText={folderName?.id === node.id ? folderName.text : ""}
                    onFolderNameChange={(text) => setFolderName((current) => (current ? { ...current, text } : current))}
                    editForm={formView}
                    tabbable={tabbable === node.id}
                    onToggle={(folder) => dispatch({ type: "folderToggled", id: folder.id })}
                    onOpen={(bookmark) => openBookmark(bookmark.url)}
                    onEdit={editBookmark}
                    onDelete={deleteBookmarkNode}
                    onNewFolder={(parent) => createBookmarkFolder(parent.id)}
                    onRename={(folder) => setFolderName({ id: folder.id, text: folder.title })}
                    onCancelRename={() => setFolderName(undefined)}
                    onSaveFolderName={renameBookmarkFolder}
                    onContextMenu={(event, target) => void showBookmarkMenu(event, target)}
                  />
                ))}
              </SortableContext>
            </TreeKeyboardScope>
          </div>
        ) : (
          // An empty tree is no tree to assistive technology: the hint stands in its place.
          <p className="bookmark-list bookmark-empty">{state.nodes.length === 0 ? "Your saved pages will appear here." : "No matching bookmarks."}</p>
        )}
        <DragOverlay dropAnimation={null}>
          {dragged ? (
            <div className="bookmark-drag-overlay">
              {dragged.type === "folder" ? <Folder size={15} /> : <Star size={15} />}
              <span>{dragged.title}</span>
            </div>
          ) : null}
        </DragOverlay>
      </DndContext>
    </div>
  );
}
