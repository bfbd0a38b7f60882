import {
  closestCenter,
  DndContext,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronDown, ChevronRight, FileText, Folder, FolderOpen, GripVertical, RotateCcw } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { flattenTree, type TreeEntry } from "../tabs/tabTree";
import { demoTree, initialOpenFolders, moveDemoNode, type DemoNode } from "./demoTree";

const indentPerLevel = 24;

function DemoRow({ entry, open, onToggle }: { entry: TreeEntry<DemoNode>; open: boolean; onToggle: (id: string) => void }) {
  const { node, depth } = entry;
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: node.id });
  const isFolder = node.kind === "folder";
  const Icon = isFolder ? (open ? FolderOpen : Folder) : FileText;
  return (
    <div
      ref={setNodeRef}
      className="tree-row"
      data-kind={node.kind}
      style={{
        paddingLeft: 13 + indentPerLevel * depth,
        transform: CSS.Translate.toString(transform),
        transition,
        opacity: isDragging ? 0.35 : 1,
      }}
      {...attributes}
      {...listeners}
      // A tree item rather than dnd-kit's default button: a button may not hold the chevron button.
      role="treeitem"
      aria-level={depth + 1}
      aria-expanded={isFolder ? open : undefined}
    >
      <button
        type="button"
        className="tree-row-chevron"
        aria-label={isFolder ? `${open ? "Collapse" : "Expand"} ${node.title}` : "File"}
        onPointerDown={(event) => event.stopPropagation()}
        onKeyDown={(event) => event.stopPropagation()}
        onClick={() => onToggle(node.id)}
      >
        {isFolder ? open ? <ChevronDown size={14} /> : <ChevronRight size={14} /> : <span className="tree-row-dot" />}
      </button>
      <Icon className="tree-row-icon" size={16} strokeWidth={1.8} />
      <span className="tree-row-title">{node.title}</span>
      <GripVertical className="tree-row-grip" size={14} strokeWidth={1.8} />
    </div>
  );
}

/** A playground for nested drag and drop; it keeps everything in memory and calls nothing. */
export function TreeDemoPage() {
  const [tree, setTree] = useState<DemoNode[]>(() => [...demoTree]);
  const [openIds, setOpenIds] = useState<Set<string>>(() => new Set(initialOpenFolders));
  const dragStart = useRef<{ id: string; depth: number } | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }));

  const rows = useMemo(() => flattenTree(tree, openIds), [tree, openIds]);

  const toggle = (id: string) =>
    setOpenIds((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const onDragStart = ({ active }: DragStartEvent) => {
    const row = rows.find((entry) => entry.node.id === active.id);
    dragStart.current = { id: String(active.id), depth: row?.depth ?? 0 };
    setDraggingId(String(active.id));
  };

  const onDragEnd = ({ active, over, delta }: DragEndEvent) => {
    const start = dragStart.current;
    dragStart.current = null;
    setDraggingId(null);
    if (!over || !start) return;
    const depth = Math.max(0, Math.round(start.depth + delta.x / indentPerLevel));
    setTree((current) => moveDemoNode(current, String(active.id), String(over.id), depth, delta.y > 0));
  };

  const reset = () => {
    setTree([...demoTree]);
    setOpenIds(new Set(initialOpenFolders));
  };

  return (
    <div className="tree-demo" data-dragging={draggingId ?? undefined}>
      <header className="tree-demo-topbar">
        <a href="/" className="tree-demo-home">
          <span aria-hidden="true">◉</span> Zelo <span className="tree-demo-slash">/</span> Experiments
        </a>
        <span className="tree-demo-pill">dnd-kit playground</span>
      </header>
      <main className="tree-demo-main">
        <p className="tree-demo-eyebrow">
          INTERACTION LAB <span>01</span>
        </p>
        <h1>Nested tree</h1>
        <p className="tree-demo-subtitle">Move things around. Give your ideas a new home.</p>
        <button type="button" className="tree-demo-reset" onClick={reset}>
          <RotateCcw size={14} strokeWidth={1.8} /> Reset tree
        </button>
        <section className="tree-demo-card" aria-label="Workspace">
          <div className="tree-demo-card-head">
            <div>
              <h2>Workspace</h2>
              <p>
                3 folders <span aria-hidden="true">·</span> 8 items
              </p>
            </div>
            <span className="tree-demo-more" aria-hidden="true">
              ···
            </span>
          </div>
          <div className="tree-demo-columns" aria-hidden="true">
            <span>NAME</span>
            <span>TYPE</span>
          </div>
          <DndContext sensors={sensors} collisionDetection={closestCenter} onDragStart={onDragStart} onDragEnd={onDragEnd}>
            <SortableContext items={rows.map((row) => row.node.id)} strategy={verticalListSortingStrategy}>
              <div className="tree-demo-rows" role="tree" aria-label="Workspace items">
                {rows.map((entry) => (
                  <DemoRow key={entry.node.id} entry={entry} open={openIds.has(entry.node.id)} onToggle={toggle} />
                ))}
              </div>
            </SortableContext>
          </DndContext>
          <footer className="tree-demo-card-foot">
            <span>
              <GripVertical size={12} strokeWidth={1.8} /> Drag a row to reorder
            </span>
            <span>Drag horizontally to change depth</span>
          </footer>
        </section>
        <p className="tree-demo-note">
          Folders open and close with the chevrons. Drag vertically to reorder and horizontally to change the nesting depth as you move.
        </p>
      </main>
    </div>
  );
}
