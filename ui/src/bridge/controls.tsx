import type { ButtonHTMLAttributes, InputHTMLAttributes, Ref } from "react";

export interface QuietButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  ref?: Ref<HTMLButtonElement>;
}

/** The plain, borderless button used throughout the UI. */
export function QuietButton({ className, type = "button", ref, ...props }: QuietButtonProps) {
  return (
    <button
      {...props}
      ref={ref}
      type={type}
      data-variant="quiet"
      className={className ? `button-base ${className}` : "button-base"}
    />
  );
}

export interface PlainTextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "aria-label"> {
  /** The field's accessible name. */
  label: string;
  ref?: Ref<HTMLInputElement>;
}

/** A labelled single-line text field; every property but the label goes to its input. */
export function PlainTextField({ label, ref, ...inputProps }: PlainTextFieldProps) {
  return (
    <div className="aria-field">
      <input type="text" {...inputProps} ref={ref} aria-label={label} />
    </div>
  );
}
