import { useMemo, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { PlainTextField } from "../bridge/controls";
import type { BookmarkNode } from "../bridge/types";
import { SuggestionOption } from "../suggestions/SuggestionOption";
import { buildAddressSuggestions, cycleIndex } from "../suggestions/suggestions";
import { useHistoryEntries, type HistoryList } from "../window/historyList";
import { useAddressText, useSuggestionsOpen, type AddressEntry } from "./addressEntry";
import { useSuggestionsPopup } from "./useSuggestionsPopup";

export interface AddressFieldProps {
  /** The field's text and whether its suggestions may show; the field follows it on its own. */
  address: AddressEntry;
  bookmarks: readonly BookmarkNode[];
  /** The field follows the list on its own. */
  history: HistoryList;
  fieldRef: RefObject<HTMLInputElement | null>;
  onPickSuggestion: (url: string) => void;
  /** The rows show in the back end's popup (with the desktop program) instead of under the field. */
  nativePopup: boolean;
  setMessage: (text: string) => void;
}

/** Time a click on a suggestion has to land after the field lost the focus. */
const closeAfterBlurMs = 100;

/**
 * The address field with its list of bookmark and history suggestions: drawn under the field, or
 * in the back end's popup over the website view.
 */
export function AddressField(props: AddressFieldProps) {
  const { address } = props;
  const addressText = useAddressText(address);
  const suggestionsOpen = useSuggestionsOpen(address);
  const history = useHistoryEntries(props.history);
  const closeSuggestions = () => address.change({ suggestionsOpen: false });
  const [suggestionIndex, setSuggestionIndex] = useState(0);
  const blurTimer = useRef<number | undefined>(undefined);
  const suggestions = useMemo(
    () => buildAddressSuggestions(addressText, props.bookmarks, history),
    [addressText, props.bookmarks, history],
  );
  const showing = suggestionsOpen && suggestions.length > 0;
  const highlighted = Math.min(suggestionIndex, suggestions.length - 1);
  useSuggestionsPopup(props.nativePopup, props.fieldRef, suggestions, Math.max(0, highlighted), showing, props.setMessage);
  const listInPage = showing && !props.nativePopup;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (showing && (event.key === "ArrowDown" || event.key === "ArrowUp")) {
      event.preventDefault();
      setSuggestionIndex(cycleIndex(highlighted, suggestions.length, event.key === "ArrowDown" ? 1 : -1));
    } else if (suggestionsOpen && event.key === "Escape") {
      event.preventDefault();
      closeSuggestions();
    } else if (showing && event.key === "Enter" && suggestions[highlighted]) {
      event.preventDefault();
      props.onPickSuggestion(suggestions[highlighted].url);
    }
  };

  return (
    <>
      <PlainTextField
        ref={props.fieldRef}
        label="Search or enter address"
        placeholder="Search or enter address"
        className="address-input"
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={showing}
        aria-controls={props.nativePopup ? undefined : "address-suggestions"}
        aria-activedescendant={listInPage ? `address-suggestion-${highlighted}` : undefined}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        spellCheck={false}
        value={addressText}
        onChange={(event) => {
          address.change({ text: event.target.value, suggestionsOpen: true });
          setSuggestionIndex(0);
        }}
        onFocus={(event) => {
          window.clearTimeout(blurTimer.current);
          event.target.select();
        }}
        onBlur={() => {
          blurTimer.current = window.setTimeout(closeSuggestions, closeAfterBlurMs);
        }}
        onKeyDown={onKeyDown}
      />
      {listInPage ? (
        <div id="address-suggestions" role="listbox" aria-label="Bookmarks and history suggestions" className="address-suggestions">
          {suggestions.map((row, index) => (
            <SuggestionOption
              key={row.url}
              id={`address-suggestion-${index}`}
              row={row}
              active={index === highlighted}
              tabIndex={-1}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => props.onPickSuggestion(row.url)}
            />
          ))}
        </div>
      ) : null}
    </>
  );
}
