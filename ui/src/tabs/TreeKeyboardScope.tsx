import type { FocusEvent, KeyboardEvent, ReactNode } from "react";

export interface TreeKeyboardScopeProps {
  orientation?: "vertical" | "horizontal";
  disabled?: boolean;
  /** Opens or closes the folder row. */
  onToggle: (item: HTMLElement) => void;
  /** Reports the tree item that received focus. */
  onFocusItem?: (item: HTMLElement) => void;
  className?: string;
  children: ReactNode;
}

function treeItems(scope: HTMLElement): HTMLElement[] {
  return Array.from(scope.querySelectorAll<HTMLElement>('[role="treeitem"]'));
}

function levelOf(item: HTMLElement): number {
  const level = Number(item.getAttribute("aria-level"));
  return Number.isFinite(level) && level > 0 ? level : 1;
}

/** Arrow, Home and End keys over the tree items inside it, as a tree view expects. */
export function TreeKeyboardScope({ orientation = "vertical", disabled = false, onToggle, onFocusItem, className, children }: TreeKeyboardScopeProps) {
  const vertical = orientation === "vertical";
  const next = vertical ? "ArrowDown" : "ArrowRight";
  const previous = vertical ? "ArrowUp" : "ArrowLeft";
  const open = vertical ? "ArrowRight" : "ArrowDown";
  const close = vertical ? "ArrowLeft" : "ArrowUp";

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const item = event.target as HTMLElement;
    if (disabled || item.getAttribute("role") !== "treeitem") return;
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const items = treeItems(event.currentTarget);
    const index = items.indexOf(item);
    // Moves focus when there is somewhere to go; says whether it did.
    const focus = (target: HTMLElement | undefined) => {
      target?.focus();
      return target !== undefined;
    };
    const expanded = item.getAttribute("aria-expanded");
    let handled = false;
    switch (event.key) {
      // Next and previous stop at the ends without wrapping; the key still belongs to the tree.
      case next:
        focus(items[index + 1]);
        handled = true;
        break;
      case previous:
        focus(items[index - 1]);
        handled = true;
        break;
      case "Home":
        handled = focus(items[0]);
        break;
      case "End":
        handled = focus(items[items.length - 1]);
        break;
      case open:
        if (expanded === "false") {
          onToggle(item);
          handled = true;
        } else if (expanded === "true") {
          focus(items[index + 1]);
          handled = true;
        }
        break;
      case close:
        if (expanded === "true") {
          onToggle(item);
          handled = true;
        } else if (levelOf(item) > 1) {
          const level = levelOf(item);
          const parent = items
            .slice(0, index)
            .reverse()
            .find((candidate) => levelOf(candidate) < level);
          handled = focus(parent);
        }
        break;
    }
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const item = event.target as HTMLElement;
    if (item.getAttribute("role") === "treeitem") onFocusItem?.(item);
  };

  return (
    <div className={className} onKeyDown={onKeyDown} onFocus={onFocus}>
      {children}
    </div>
  );
}
