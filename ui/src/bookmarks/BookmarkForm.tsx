import { useEffect, useRef, type FormEvent } from "react";
import { PlainTextField } from "../bridge/controls";
import type { BookmarkNode } from "../bridge/types";
import { findTreeNode } from "../tabs/tabTree";
import type { BookmarkFormState } from "./bookmarkForm";

export interface BookmarkFormProps {
  form: BookmarkFormState;
  nodes: readonly BookmarkNode[];
  onChange: (change: Partial<BookmarkFormState>) => void;
  onSubmit: (event: FormEvent) => void;
  onCancel: () => void;
}

/** The form that adds a bookmark (above the list) or edits one (in its row). */
export function BookmarkForm({ form, nodes, onChange, onSubmit, onCancel }: BookmarkFormProps) {
  const titleField = useRef<HTMLInputElement | null>(null);
  useEffect(() => titleField.current?.focus(), []);
  const destination = form.destinationId ? findTreeNode(nodes, form.destinationId) : undefined;
  return (
    <form
      className="bookmark-form bookmark-inline-form"
      onSubmit={onSubmit}
      onKeyDown={(event) => {
        // Escape closes the form and goes no further; every other key also reaches the window's
        // shortcuts.
        if (event.key !== "Escape") return;
        event.preventDefault();
        event.stopPropagation();
        onCancel();
      }}
      onPointerDown={(event) => event.stopPropagation()}
    >
      {form.adding && form.destinationId ? <p className="bookmark-form-destination">New bookmark in {destination?.title ?? "folder"}</p> : null}
      <PlainTextField ref={titleField} label="Bookmark title" placeholder="Name" value={form.title} onChange={(event) => onChange({ title: event.target.value })} />
      <PlainTextField
        label="Bookmark address"
        placeholder="https://example.com"
        value={form.address}
        onChange={(event) => onChange({ address: event.target.value })}
      />
      <PlainTextField
        label="Bookmark description"
        placeholder="Description"
        value={form.description}
        onChange={(event) => onChange({ description: event.target.value })}
      />
      <div className="bookmark-form-actions">
        <button type="submit" className="button-base" data-variant="primary">
          {form.adding ? "Add" : "Save"}
        </button>
        <button type="button" className="button-base" data-variant="secondary" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}
