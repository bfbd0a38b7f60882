import { ExternalLink } from "lucide-react";
import { invokeCommand, errorText } from "../bridge/backend";
import { QuietButton } from "../bridge/controls";
import type { DownloadRecord } from "../bridge/types";

/** "Complete", "Failed", or the bytes received so far with the locale's digit grouping. */
export function downloadStatusText(record: DownloadRecord, locale?: string): string {
  if (record.status === "completed") return "Complete";
  if (record.status === "failed") return "Failed";
  return `Downloading · ${new Intl.NumberFormat(locale).format(record.bytesReceived)} bytes`;
}

/** The number on the downloads button's badge. */
export function downloadCountBadge(count: number): string {
  return count > 99 ? "99+" : String(count);
}

/** A download's status line, with an indeterminate progress bar while it runs. */
export function DownloadStatus({ record }: { record: DownloadRecord }) {
  return (
    <>
      <span className={`download-status download-status-${record.status}`}>{downloadStatusText(record)}</span>
      {record.status === "downloading" ? <progress className="download-progress" aria-label={`Downloading ${record.filename}`} /> : null}
    </>
  );
}

/** Shows a completed download in the file manager; a failure goes to the window's message. */
export function RevealDownloadButton({ record, onFailure }: { record: DownloadRecord; onFailure: (text: string) => void }) {
  return (
    <QuietButton
      className="download-reveal"
      aria-label={`Reveal ${record.filename}`}
      title="Show in Finder"
      disabled={record.status !== "completed"}
      onClick={() => {
        invokeCommand("reveal_download", { downloadId: record.id }).catch((error: unknown) => onFailure(errorText(error)));
      }}
    >
      <ExternalLink size={15} />
    </QuietButton>
  );
}
