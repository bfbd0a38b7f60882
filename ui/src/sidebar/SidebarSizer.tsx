import { useEffect, useState, type PointerEvent } from "react";
import { defaultSidebarWidth, maxSidebarWidth, minSidebarWidth } from "../settings/storage";
import { useBrowserWindow } from "../window/windowModel";
import { clampSidebarWidth } from "../window/useWindowKeyboard";

/**
 * The sidebar's edge: drag it to set the width, double-click for the default width. Its arrow
 * keys are handled by the window's key handler.
 */
export function SidebarSizer() {
  const { settings, updateSettings } = useBrowserWindow();
  const [dragging, setDragging] = useState(false);
  const side = settings.sidebarSide;

  useEffect(() => {
    if (!dragging) return;
    const onMove = (event: globalThis.PointerEvent) => {
      const distance = side === "left" ? event.clientX : window.innerWidth - event.clientX;
      if (!Number.isFinite(distance)) return;
      updateSettings({ sidebarWidth: clampSidebarWidth(distance) });
    };
    const onUp = () => setDragging(false);
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp, { once: true });
    return () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
    };
  }, [dragging, side, updateSettings]);

  return (
    <div
      className="sidebar-resize-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize tab sidebar"
      aria-valuemin={minSidebarWidth}
      aria-valuemax={maxSidebarWidth}
      aria-valuenow={Math.round(settings.sidebarWidth)}
      tabIndex={0}
      data-sidebar-sizer=""
      onPointerDown={(event: PointerEvent) => {
        event.preventDefault();
        setDragging(true);
      }}
      onDoubleClick={() => updateSettings({ sidebarWidth: defaultSidebarWidth })}
    />
  );
}
