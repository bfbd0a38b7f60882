import { DndContext } from "@dnd-kit/core";
import { SortableContext } from "@dnd-kit/sortable";
import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { BookmarkNode } from "../bridge/types";
import { BookmarkTreeRow, type BookmarkTreeRowProps } from "./BookmarkTreeRow";

const folder: BookmarkNode = { type: "folder", id: "f1", title: "Work", children: [] };
const bookmark: BookmarkNode = {
  type: "bookmark",
  id: "b1",
  title: "Mail",
  url: "https://mail.example/",
  description: "",
  favicon: "data:image/png;base64,broken",
};

function handlers() {
  return {
    onToggle: vi.fn(),
    onOpen: vi.fn(),
    onEdit: vi.fn(),
    onDelete: vi.fn(),
    onNewFolder: vi.fn(),
    onRename: vi.fn(),
    onCancelRename: vi.fn(),
    onSaveFolderName: vi.fn(),
    onContextMenu: vi.fn(),
    onFolderNameChange: vi.fn(),
  };
}

function renderRow(props: Partial<BookmarkTreeRowProps> & { node: BookmarkNode }) {
  const all = handlers();
  render(
    <DndContext>
      <SortableContext items={[props.node.id]}>
        <BookmarkTreeRow depth={1} expanded editing={false} renaming={false} folderNameText="" tabbable {...all} {...props} />
      </SortableContext>
    </DndContext>,
  );
  return all;
}

describe("BookmarkTreeRow", () => {
  it("draws an open empty folder with its actions; buttons do not reach the row", () => {
    const all = renderRow({ node: folder });
    const row = screen.getByRole("treeitem");
    expect([row.getAttribute("aria-level"), row.getAttribute("aria-expanded"), row.getAttribute("data-bookmark-id")]).toEqual(["2", "true", "f1"]);
    expect(screen.getByText("Empty folder")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Create subfolder in Work" }));
    fireEvent.click(screen.getByRole("button", { name: "Rename Work" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete Work" }));
    expect([all.onNewFolder, all.onRename, all.onDelete].map((fn) => fn.mock.calls.length)).toEqual([1, 1, 1]);
    expect(all.onToggle).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Collapse Work" }));
    fireEvent.click(screen.getByText("Work"));
    expect(all.onToggle).toHaveBeenCalledTimes(2);
    fireEvent.contextMenu(screen.getByText("Work"));
    expect(all.onContextMenu.mock.calls[0]?.[1]).toBe(folder);
  });

  it("renames in place: Enter saves once, Escape cancels, and its keys stay in the field", () => {
    const onRowKey = vi.fn();
    const all = handlers();
    function Renaming() {
      const [text, setText] = useState("Work");
      return (
        <div onKeyDown={onRowKey}>
          <DndContext>
            <SortableContext items={["f1"]}>
              <BookmarkTreeRow node={folder} depth={0} expanded={false} editing={false} renaming folderNameText={text} tabbable {...all} onFolderNameChange={setText} />
            </SortableContext>
          </DndContext>
        </div>
      );
    }
    render(<Renaming />);
    const field = screen.getByRole("textbox", { name: "Folder name" }) as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "Jobs" } });
    expect(field.value).toBe("Jobs");
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(all.onSaveFolderName).toHaveBeenCalledTimes(1);
    fireEvent.focus(field);
    fireEvent.keyDown(field, { key: "Escape" });
    fireEvent.blur(field);
    expect(all.onCancelRename).toHaveBeenCalledTimes(1);
    expect(all.onSaveFolderName).toHaveBeenCalledTimes(1);
    expect(onRowKey).not.toHaveBeenCalled();
    fireEvent.click(field);
    expect(all.onToggle).not.toHaveBeenCalled();
  });

  it("opens a bookmark on click, hides a favicon that fails to load and keeps button clicks", () => {
    const all = renderRow({ node: bookmark });
    const icon = document.querySelector("img.bookmark-favicon");
    expect(icon).toBeTruthy();
    fireEvent.error(icon as Element);
    expect(document.querySelector("img.bookmark-favicon")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Edit Mail" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete Mail" }));
    expect(all.onOpen).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("https://mail.example/"));
    expect(all.onOpen).toHaveBeenCalledWith(bookmark);
    expect(all.onEdit).toHaveBeenCalledWith(bookmark);
  });

  it("shows the edit form in place of a bookmark being edited", () => {
    renderRow({ node: bookmark, editing: true, editForm: <form aria-label="Edit bookmark" /> });
    expect(screen.getByRole("form", { name: "Edit bookmark" })).toBeTruthy();
    expect(screen.queryByText("Mail")).toBeNull();
  });
});
