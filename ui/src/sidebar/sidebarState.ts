import { useState } from "react";
import type { ContextMenuTarget } from "../shortcuts/TabContextMenu";
import type { NameEditing } from "../tabs/useTabOperations";

/** The sidebar's own state that its parts (rail, tab manager, strip, menu) share. */
export interface SidebarUiState {
  editing: NameEditing;
  contextMenuTarget: ContextMenuTarget | null;
  setContextMenuTarget(target: ContextMenuTarget | null): void;
  /** The tree row focused last, for the roving tab stop. */
  focusedRow: string;
  setFocusedRow(id: string): void;
}

export function useSidebarUiState(editing: NameEditing): SidebarUiState {
  const [contextMenuTarget, setContextMenuTarget] = useState<ContextMenuTarget | null>(null);
  const [focusedRow, setFocusedRow] = useState("");
  return { editing, contextMenuTarget, setContextMenuTarget, focusedRow, setFocusedRow };
}
