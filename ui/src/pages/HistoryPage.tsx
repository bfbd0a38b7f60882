import { Clock, Search } from "lucide-react";
import { useState } from "react";
import { PlainTextField, QuietButton } from "../bridge/controls";
import type { HistoryEntry } from "../bridge/types";
import { InternalPageFrame } from "./InternalPageFrame";

/** The entries whose title and address contain the trimmed search text, ignoring case. */
export function matchingHistory(history: readonly HistoryEntry[], search: string): readonly HistoryEntry[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return history;
  return history.filter((entry) => `${entry.title} ${entry.url}`.toLowerCase().includes(needle));
}

const visitTimeFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

/** The entry's favicon, or a clock without one; an icon that fails to load is hidden, its place kept. */
function HistoryFavicon({ src }: { src: string | undefined }) {
  const [failed, setFailed] = useState(false);
  if (!src) return <Clock size={16} className="history-favicon-fallback" />;
  return <img className="history-favicon" src={src} alt="" style={failed ? { visibility: "hidden" } : undefined} onError={() => setFailed(true)} />;
}

export interface HistoryPageProps {
  history: readonly HistoryEntry[];
  search: string;
  setSearch: (text: string) => void;
  onOpen: (url: string) => void;
  onClose: () => void;
}

export function HistoryPage({ history, search, setSearch, onOpen, onClose }: HistoryPageProps) {
  const entries = matchingHistory(history, search);
  return (
    <InternalPageFrame sectionClass="history-page" label="Browsing history" eyebrow="ZELO" heading="History" closeLabel="Close history tab" onClose={onClose}>
      <label className="history-search">
        <Search size={16} />
        <PlainTextField label="Search history" placeholder="Search history" value={search} onChange={(event) => setSearch(event.target.value)} />
      </label>
      {history.length === 0 ? (
        <p className="history-empty">Pages you visit will appear here.</p>
      ) : entries.length === 0 ? (
        <p className="history-empty">No matching pages.</p>
      ) : (
        <ul className="history-list" aria-label="History entries">
          {entries.map((entry) => {
            const visited = new Date(entry.visitedAt * 1000);
            return (
              <li key={entry.id} className="history-entry">
                <HistoryFavicon src={entry.favicon} />
                <QuietButton className="history-entry-open" onClick={() => onOpen(entry.url)}>
                  <strong>{entry.title || entry.url}</strong>
                  <span>{entry.url}</span>
                </QuietButton>
                <time dateTime={Number.isFinite(visited.getTime()) ? visited.toISOString() : undefined}>
                  {Number.isFinite(visited.getTime()) ? visitTimeFormat.format(visited) : ""}
                </time>
              </li>
            );
          })}
        </ul>
      )}
    </InternalPageFrame>
  );
}
