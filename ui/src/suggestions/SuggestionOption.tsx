import type { ButtonHTMLAttributes } from "react";
import type { AddressSuggestionRow } from "../bridge/types";

export interface SuggestionOptionProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "children"> {
  row: AddressSuggestionRow;
  active: boolean;
}

/** One address suggestion: the title over the address, and where it comes from. */
export function SuggestionOption({ row, active, ...buttonProps }: SuggestionOptionProps) {
  return (
    <button {...buttonProps} type="button" role="option" aria-selected={active} className={active ? "address-suggestion is-active" : "address-suggestion"}>
      <span className="address-suggestion-copy">
        <strong>{row.title}</strong>
        <span>{row.url}</span>
      </span>
      <span className="address-suggestion-source">{row.source}</span>
    </button>
  );
}
