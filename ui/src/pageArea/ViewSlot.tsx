import { useCallback, useEffect, useLayoutEffect, useRef, type ReactNode } from "react";
import { errorText, invokeCommand } from "../bridge/backend";
import { currentDesktopShell } from "../bridge/desktopShell";
import { reportedViewBounds, roomBeside, type ViewBounds } from "./geometry";
import { onOverPageAreaChange, overPageAreaRects, useOverPageArea } from "./overPageArea";

export interface ViewSlotProps {
  /** Report the area to the back end (only with the desktop shell). */
  reportBounds: boolean;
  downloadsPopoverOpen: boolean;
  setMessage: (text: string) => void;
  /** What the UI draws over the area; nothing leaves it to the website view. */
  children?: ReactNode;
  /** The window's message over a website (class `toast`), when there is one to show. */
  toast?: string | undefined;
}

const sameBounds = (a: ViewBounds | undefined, b: ViewBounds) =>
  a !== undefined && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

/**
 * The element the back end places the active website over. It tells the back end where it is
 * at the first render, whenever its position or size changes, when the window is resized, when
 * the downloads popover opens or closes, and when a menu or the toast comes over it or goes: the
 * website view lies above the UI page, so the area it is given leaves these out.
 */
export function ViewSlot({ reportBounds, downloadsPopoverOpen, setMessage, children, toast }: ViewSlotProps) {
  const slot = useRef<HTMLDivElement | null>(null);
  const toastOverPage = useOverPageArea();
  const lastReported = useRef<ViewBounds | undefined>(undefined);
  const popoverOpen = useRef(downloadsPopoverOpen);
  popoverOpen.current = downloadsPopoverOpen;
  const showMessage = useRef(setMessage);
  showMessage.current = setMessage;

  const report = useCallback(
    (onlyWhenMoved: boolean) => {
      const element = slot.current;
      if (!reportBounds || !element) return;
      const { left, top, width, height } = element.getBoundingClientRect();
      const room = roomBeside({ x: left, y: top, width, height }, overPageAreaRects());
      const bounds = reportedViewBounds(room, window.innerWidth, popoverOpen.current);
      if (onlyWhenMoved && sameBounds(lastReported.current, bounds)) return;
      lastReported.current = bounds;
      invokeCommand("set_view_bounds", bounds).catch((error: unknown) => showMessage.current(errorText(error)));
    },
    [reportBounds],
  );

  // After every render: the sidebar, the tab strip or the toolbar may have moved the area, and
  // an opened or closed popover is always reported.
  const reportedPopover = useRef(downloadsPopoverOpen);
  useLayoutEffect(() => {
    const popoverChanged = reportedPopover.current !== downloadsPopoverOpen;
    reportedPopover.current = downloadsPopoverOpen;
    report(!popoverChanged);
  });

  useEffect(() => {
    const element = slot.current;
    if (!reportBounds || !element) return;
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(() => report(true)) : undefined;
    observer?.observe(element);
    const onResize = () => report(false);
    window.addEventListener("resize", onResize);
    const stopOverlays = onOverPageAreaChange(() => report(true));
    // The shell also tells of native resizes the page may not see as its own resize.
    let stopped = false;
    let stopShellListener: (() => void) | undefined;
    currentDesktopShell()
      ?.onWindowMovedOrResized(() => report(true))
      .then(
        (stop) => (stopped ? stop() : (stopShellListener = stop)),
        () => {},
      );
    return () => {
      stopped = true;
      stopShellListener?.();
      observer?.disconnect();
      window.removeEventListener("resize", onResize);
      stopOverlays();
    };
  }, [reportBounds, report]);

  return (
    <div ref={slot} className="webview-slot">
      {children}
      {toast ? (
        <div ref={toastOverPage} className="toast" role="status">
          {toast}
        </div>
      ) : null}
    </div>
  );
}
