// What the UI draws that may reach over the page area (menus, the toast). The website view lies
// above the UI page, so the page area makes room for each of these while it is shown: the view
// slot reports the area without them (see `roomBeside`).

import { useCallback, useRef } from "react";

const shown = new Set<Element>();
const listeners = new Set<() => void>();

function changed() {
  for (const listener of listeners) listener();
}

/** Calls `listener` whenever such an element appears, goes, moves or changes size. */
export function onOverPageAreaChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The rectangles of what is shown now, in CSS pixels of the UI page. */
export function overPageAreaRects(): DOMRect[] {
  return [...shown].map((element) => element.getBoundingClientRect());
}

/** A ref for an element that must stay visible over the page area while it is mounted. */
export function useOverPageArea(): (element: Element | null) => void {
  const stop = useRef<(() => void) | undefined>(undefined);
  return useCallback((element: Element | null) => {
    stop.current?.();
    stop.current = undefined;
    if (!element) return;
    shown.add(element);
    const resized = typeof ResizeObserver === "function" ? new ResizeObserver(changed) : undefined;
    resized?.observe(element);
    // A menu that is placed or flipped moves through its style.
    const moved = typeof MutationObserver === "function" ? new MutationObserver(changed) : undefined;
    moved?.observe(element, { attributes: true, attributeFilter: ["style", "class"] });
    changed();
    stop.current = () => {
      resized?.disconnect();
      moved?.disconnect();
      shown.delete(element);
      changed();
    };
  }, []);
}
