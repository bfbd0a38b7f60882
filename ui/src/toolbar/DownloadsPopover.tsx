import { Download } from "lucide-react";
import { useEffect, useRef, type RefObject } from "react";
import { QuietButton } from "../bridge/controls";
import type { DownloadRecord } from "../bridge/types";
import { DownloadStatus, RevealDownloadButton, downloadCountBadge } from "../downloads/downloadStatus";

/** How many downloads the popover lists; the Downloads page has them all. */
export const popoverDownloadLimit = 8;

export function downloadsHeading(count: number): string {
  return count === 0 ? "recent download history" : `Downloads ${count} ${count === 1 ? "item" : "items"}`;
}

export function DownloadsTrigger({
  downloads,
  open,
  triggerRef,
  onToggle,
}: {
  downloads: readonly DownloadRecord[];
  open: boolean;
  triggerRef: RefObject<HTMLButtonElement | null>;
  onToggle: () => void;
}) {
  const count = downloads.length;
  return (
    <QuietButton
      ref={triggerRef}
      className="toolbar-button downloads-trigger"
      title="Recent downloads"
      aria-label={count > 0 ? `Recent downloads, ${count} items` : "Recent downloads"}
      aria-haspopup="dialog"
      aria-expanded={open}
      aria-controls="downloads-popover"
      onClick={onToggle}
    >
      <Download size={17} />
      {count > 0 ? (
        <span className="download-count" aria-hidden="true">
          {downloadCountBadge(count)}
        </span>
      ) : null}
    </QuietButton>
  );
}

export interface DownloadsPopoverProps {
  downloads: readonly DownloadRecord[];
  triggerRef: RefObject<HTMLButtonElement | null>;
  onClose: () => void;
  onViewAll: () => void;
  setMessage: (text: string) => void;
}

/** The newest downloads under the toolbar; a press outside it or Escape closes it. */
export function DownloadsPopover({ downloads, triggerRef, onClose, onViewAll, setMessage }: DownloadsPopoverProps) {
  const popover = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && (popover.current?.contains(target) || triggerRef.current?.contains(target))) return;
      onClose();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [onClose, triggerRef]);

  return (
    <div ref={popover} id="downloads-popover" role="dialog" aria-label="Recent downloads" className="downloads-popover">
      <h2 className="downloads-popover-heading">{downloadsHeading(downloads.length)}</h2>
      <ul className="downloads-popover-list">
        {downloads.slice(0, popoverDownloadLimit).map((record) => (
          <li key={record.id} className="downloads-popover-entry">
            <Download size={16} className="download-icon" />
            <span className="download-copy">
              <strong title={record.filename}>{record.filename}</strong>
              <DownloadStatus record={record} />
            </span>
            <RevealDownloadButton record={record} onFailure={setMessage} />
          </li>
        ))}
      </ul>
      <div className="downloads-popover-footer">
        <QuietButton className="downloads-view-all" onClick={onViewAll}>
          View All Downloads
        </QuietButton>
      </div>
    </div>
  );
}
