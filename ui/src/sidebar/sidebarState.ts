import { useState } from "react";
import type { ContextMenuTarget } from "../shortcuts/TabContextMenu";
import type { NameEditing, SidebarUiState } from "../window/windowModel";

/** The sidebar's own state (see `SidebarUiState`), around the name editing of the tab operations. */
export function useSidebarUiState(editing: NameEditing): SidebarUiState {
  const [contextMenuTarget, setContextMenuTarget] = useState<ContextMenuTarget | null>(null);
  const [focusedRow, setFocusedRow] = useState("");
  return { editing, contextMenuTarget, setContextMenuTarget, focusedRow, setFocusedRow };
}
