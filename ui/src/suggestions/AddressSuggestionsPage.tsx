import { useState } from "react";
import { invokeCommand, useBackendEvent } from "../bridge/backend";
import { SuggestionOption } from "./SuggestionOption";
import { parsePopupState, toPopupState, type PopupState } from "./suggestions";

/**
 * The suggestions popup: shows the rows its owner window sends and reports a click. The owner
 * keeps the keyboard focus and the selection; this page handles no keys.
 */
export function AddressSuggestionsPage() {
  const [state, setState] = useState<PopupState>(() => parsePopupState(window.location.search));
  useBackendEvent("browser://address-suggestions", (payload) => setState(toPopupState(payload)));

  return (
    <div className="address-popup" role="listbox" aria-label="Bookmarks and history suggestions">
      {state.rows.map((row, index) => (
        <SuggestionOption
          key={`${index}:${row.url}`}
          row={row}
          active={index === state.selectedIndex}
          onClick={() => {
            // The owner window reports failures; a click that finds no tab just does nothing.
            invokeCommand("select_address_suggestion", { url: row.url }).catch(() => {});
          }}
        />
      ))}
    </div>
  );
}
