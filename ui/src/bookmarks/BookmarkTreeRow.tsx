import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronDown, ChevronRight, Folder, FolderPlus, Pencil, Star, Trash2 } from "lucide-react";
import { useRef, useState, type MouseEvent, type ReactNode, type SyntheticEvent } from "react";
import { PlainTextField, QuietButton } from "../bridge/controls";
import type { BookmarkLink, BookmarkNode } from "../bridge/types";
import type { DropZone } from "../tabs/tabTree";

export interface BookmarkTreeRowProps {
  node: BookmarkNode;
  depth: number;
  expanded: boolean;
  dropZone?: DropZone | null;
  /** The bookmark is shown as its edit form. */
  editing: boolean;
  /** The folder's name is being edited in place. */
  renaming: boolean;
  folderNameText: string;
  onFolderNameChange: (text: string) => void;
  /** The form shown in place of a bookmark that is being edited. */
  editForm?: ReactNode;
  tabbable: boolean;
  onToggle: (node: BookmarkNode) => void;
  onOpen: (bookmark: BookmarkLink) => void;
  onEdit: (bookmark: BookmarkLink) => void;
  onDelete: (node: BookmarkNode) => void;
  onNewFolder: (parent: BookmarkNode) => void;
  onRename: (folder: BookmarkNode) => void;
  onCancelRename: () => void;
  onSaveFolderName: () => void;
  onContextMenu: (event: MouseEvent<HTMLDivElement>, node: BookmarkNode) => void;
}

/** Keeps a press on a row's button from starting a drag and its click from reaching the row. */
const staysInButton = {
  onPointerDown: (event: SyntheticEvent) => event.stopPropagation(),
  onKeyDown: (event: SyntheticEvent) => event.stopPropagation(),
};

function Favicon({ src }: { src?: string | undefined }) {
  const [failed, setFailed] = useState(false);
  if (!src) return <Star className="bookmark-star" size={15} />;
  return failed ? null : <img className="bookmark-favicon" src={src} alt="" onError={() => setFailed(true)} />;
}

/** One row of the bookmarks manager: a folder or a bookmark, sortable by drag and drop. */
export function BookmarkTreeRow(props: BookmarkTreeRowProps) {
  const { node, depth, expanded, dropZone, editing, renaming, tabbable } = props;
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id: node.id,
    disabled: editing || renaming,
  });
  const savedName = useRef(false);
  const classes = ["bookmark-sortable-item", dropZone ? `drop-${dropZone}` : undefined].filter(Boolean).join(" ");
  const indent = { paddingLeft: 8 + 14 * depth };
  const click = (handler: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    handler();
  };

  let row: ReactNode;
  if (node.type === "folder") {
    const saveName = () => {
      if (savedName.current) return;
      savedName.current = true;
      props.onSaveFolderName();
    };
    row = (
      <>
        <div className="folder-row bookmark-dnd-folder" style={indent} onClick={() => (renaming ? undefined : props.onToggle(node))}>
          <QuietButton
            className="row-icon-button"
            aria-label={`${expanded ? "Collapse" : "Expand"} ${node.title}`}
            {...staysInButton}
            onClick={click(() => props.onToggle(node))}
          >
            {expanded ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          </QuietButton>
          <Folder size={15} />
          {renaming ? (
            <PlainTextField
              label="Folder name"
              className="folder-title-input"
              value={props.folderNameText}
              autoFocus
              onChange={(event) => props.onFolderNameChange(event.target.value)}
              onFocus={(event) => {
                savedName.current = false;
                event.target.select();
              }}
              onClick={(event) => event.stopPropagation()}
              onPointerDown={(event) => event.stopPropagation()}
              onKeyDown={(event) => {
                event.stopPropagation();
                if (event.key === "Enter") saveName();
                else if (event.key === "Escape") {
                  savedName.current = true;
                  props.onCancelRename();
                }
              }}
              onBlur={saveName}
            />
          ) : (
            <span className="folder-title" title={node.title}>
              {node.title}
            </span>
          )}
          <QuietButton className="row-icon-button row-action" title="New subfolder" aria-label={`Create subfolder in ${node.title}`} {...staysInButton} onClick={click(() => props.onNewFolder(node))}>
            <FolderPlus size={14} />
          </QuietButton>
          <QuietButton className="row-icon-button row-action" title="Rename folder" aria-label={`Rename ${node.title}`} {...staysInButton} onClick={click(() => props.onRename(node))}>
            <Pencil size={14} />
          </QuietButton>
          <QuietButton className="row-icon-button row-action" title="Delete folder and contents" aria-label={`Delete ${node.title}`} {...staysInButton} onClick={click(() => props.onDelete(node))}>
            <Trash2 size={14} />
          </QuietButton>
        </div>
        {expanded && node.children.length === 0 ? (
          <div className="folder-empty-hint" style={{ paddingLeft: 8 + 14 * (depth + 1) }}>
            Empty folder
          </div>
        ) : null}
      </>
    );
  } else if (editing) {
    row = <div style={indent}>{props.editForm}</div>;
  } else {
    row = (
      <div className="bookmark-row bookmark-tree-row bookmark-dnd-link" style={indent} onClick={() => props.onOpen(node)}>
        <Favicon src={node.favicon} />
        <span className="bookmark-row-copy">
          <strong>{node.title}</strong>
          <span>{node.url}</span>
        </span>
        <QuietButton className="row-icon-button bookmark-edit" aria-label={`Edit ${node.title}`} {...staysInButton} onClick={click(() => props.onEdit(node))}>
          <Pencil size={14} />
        </QuietButton>
        <QuietButton className="row-icon-button bookmark-delete" aria-label={`Delete ${node.title}`} {...staysInButton} onClick={click(() => props.onDelete(node))}>
          <Trash2 size={14} />
        </QuietButton>
      </div>
    );
  }

  return (
    <div
      ref={setNodeRef}
      {...attributes}
      {...listeners}
      role="treeitem"
      aria-roledescription={undefined}
      aria-disabled={undefined}
      tabIndex={tabbable ? 0 : -1}
      data-bookmark-id={node.id}
      aria-level={depth + 1}
      aria-expanded={node.type === "folder" ? expanded : undefined}
      className={classes}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.35 : undefined }}
      onContextMenu={(event) => props.onContextMenu(event, node)}
    >
      {row}
    </div>
  );
}
