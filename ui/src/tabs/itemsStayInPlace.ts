import type { SortingStrategy } from "@dnd-kit/sortable";

/** Items stay where they are while dragging (no reordering animation); a drop mark shows where the drop lands. */
export const itemsStayInPlace: SortingStrategy = () => null;
