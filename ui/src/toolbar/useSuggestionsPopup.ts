import { useEffect, useRef, type RefObject } from "react";
import { errorText, invokeCommand } from "../bridge/backend";
import type { AddressSuggestionRow } from "../bridge/types";

/** The rectangle the popup hangs from, in CSS pixels of the UI page. */
function anchorOf(element: Element | null | undefined) {
  const rect = element?.getBoundingClientRect();
  // The back end refuses an empty rectangle, even to close; a hidden field still closes.
  if (!rect || !(rect.width > 0) || !(rect.height > 0)) return { x: 0, y: 0, width: 1, height: 1 };
  return { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
}

/**
 * Shows the suggestions in the back end's popup under the address form: the website view lies
 * above the UI page, so rows the UI drew over the page area could not be seen. The UI keeps the
 * keyboard and the highlight and sends the rows and the highlighted index after every change; a
 * click in the popup navigates the active tab in the back end and closes the popup.
 */
export function useSuggestionsPopup(
  enabled: boolean,
  field: RefObject<HTMLInputElement | null>,
  rows: readonly AddressSuggestionRow[],
  selectedIndex: number,
  showing: boolean,
  setMessage: (text: string) => void,
): void {
  const shown = useRef(false);
  const report = useRef(setMessage);
  report.current = setMessage;

  useEffect(() => {
    if (!enabled || (!showing && !shown.current)) return;
    shown.current = showing;
    const anchor = anchorOf(field.current?.form ?? field.current);
    const request = showing ? { action: "show", anchor, rows, selectedIndex } : { action: "close", anchor, rows: [], selectedIndex: 0 };
    invokeCommand("control_address_suggestions_popover", request).catch((error: unknown) => report.current(errorText(error)));
  }, [enabled, field, rows, selectedIndex, showing]);

  // A window that goes away takes its popup along.
  useEffect(
    () => () => {
      if (!shown.current) return;
      shown.current = false;
      invokeCommand("control_address_suggestions_popover", { action: "close", anchor: anchorOf(null), rows: [], selectedIndex: 0 }).catch(() => {});
    },
    [],
  );
}
