import { ArrowDown, ArrowUp, X } from "lucide-react";
import { useEffect, useRef, useState, type RefObject } from "react";
import { errorText, invokeCommand } from "../bridge/backend";
import { PlainTextField, QuietButton } from "../bridge/controls";

/** Wait after the last edit of the query before searching as the user types. */
export const searchAsYouTypeMs = 125;

export function matchCountText(count: number): string {
  return `${count} ${count === 1 ? "match" : "matches"}`;
}

export interface FindBarProps {
  activeTabId: string | undefined;
  fieldRef: RefObject<HTMLInputElement | null>;
  onClose: () => void;
  setMessage: (text: string) => void;
}

/** The find bar. It exists only while open, so closing it forgets the query and the count. */
export function FindBar({ activeTabId, fieldRef: field, onClose, setMessage }: FindBarProps) {
  const [query, setQuery] = useState("");
  const [findCount, setFindCount] = useState<number | undefined>(undefined);
  // Answers to an older query must not show as the count of the current one.
  const generation = useRef(0);

  const runFind = async (text: string, backwards = false) => {
    if (!activeTabId || text.trim() === "") {
      setFindCount(undefined);
      return;
    }
    const asked = generation.current;
    try {
      const count = await invokeCommand<number>("find_in_page", { tabId: activeTabId, query: text, backwards });
      if (asked === generation.current) setFindCount(count);
    } catch (error) {
      setMessage(errorText(error));
    }
  };

  // The bar takes the focus whenever it opens.
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.select();
    });
    return () => cancelAnimationFrame(frame);
  }, [field]);

  useEffect(() => {
    if (query.trim() === "") return;
    const timer = window.setTimeout(() => void runFind(query), searchAsYouTypeMs);
    return () => window.clearTimeout(timer);
    // Only a new query restarts the wait.
  }, [query]);

  return (
    <form
      className="find-form"
      aria-label="Find in page"
      onSubmit={(event) => {
        event.preventDefault();
        void runFind(query);
      }}
    >
      <PlainTextField
        ref={field}
        label="Find in page"
        placeholder="Find in page"
        className="find-input"
        value={query}
        onChange={(event) => {
          generation.current += 1;
          setQuery(event.target.value);
          setFindCount(undefined);
        }}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          void runFind(query, event.shiftKey);
        }}
      />
      <span className="find-count" role="status" aria-live="polite">
        {query.trim() !== "" && findCount !== undefined ? matchCountText(findCount) : ""}
      </span>
      <QuietButton type="submit" aria-label="Find next" title="Find next">
        <ArrowDown size={16} />
      </QuietButton>
      <QuietButton aria-label="Find previous" title="Find previous" onClick={() => void runFind(query, true)}>
        <ArrowUp size={16} />
      </QuietButton>
      <QuietButton aria-label="Close find" title="Close find" onClick={onClose}>
        <X size={16} />
      </QuietButton>
    </form>
  );
}
