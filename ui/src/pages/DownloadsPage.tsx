import { Download } from "lucide-react";
import type { DownloadRecord } from "../bridge/types";
import { DownloadStatus, RevealDownloadButton } from "../downloads/downloadStatus";
import { InternalPageFrame } from "./InternalPageFrame";

export interface DownloadsPageProps {
  downloads: readonly DownloadRecord[];
  onClose: () => void;
  setMessage: (text: string) => void;
}

export function DownloadsPage({ downloads, onClose, setMessage }: DownloadsPageProps) {
  return (
    <InternalPageFrame sectionClass="history-page" label="Downloads" eyebrow="ZELO" heading="Downloads" closeLabel="Close downloads tab" onClose={onClose}>
      {downloads.length === 0 ? (
        <p className="history-empty">Downloads will appear here.</p>
      ) : (
        <ul className="history-list" aria-label="All downloads">
          {downloads.map((record) => (
            <li key={record.id} className="history-entry">
              <Download size={18} className="history-favicon-fallback" />
              <div className="download-copy">
                <strong>{record.filename}</strong>
                <span className="download-path">{record.path}</span>
                <DownloadStatus record={record} />
              </div>
              <RevealDownloadButton record={record} onFailure={setMessage} />
            </li>
          ))}
        </ul>
      )}
    </InternalPageFrame>
  );
}
