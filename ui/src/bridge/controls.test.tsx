import { fireEvent, render, screen } from "@testing-library/react";
import { createRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PlainTextField, QuietButton } from "./controls";
import { probeSystemFontSizes } from "./fontSizes";

describe("shared controls", () => {
  it("QuietButton is a quiet button-base that passes its reference and properties through", () => {
    const ref = createRef<HTMLButtonElement>();
    const onClick = vi.fn();
    render(
      <QuietButton ref={ref} className="extra" onClick={onClick} aria-label="Close">
        x
      </QuietButton>,
    );
    const button = screen.getByRole("button", { name: "Close" });
    expect(ref.current).toBe(button);
    expect([button.className, button.getAttribute("data-variant"), button.getAttribute("type")]).toEqual(["button-base extra", "quiet", "button"]);
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalled();
  });

  it("PlainTextField labels its one input and hands it every other property", () => {
    const ref = createRef<HTMLInputElement>();
    const onChange = vi.fn();
    render(<PlainTextField ref={ref} label="Search bookmarks" value="abc" onChange={onChange} placeholder="Search" className="search" />);
    const input = screen.getByRole("textbox", { name: "Search bookmarks" });
    expect(ref.current).toBe(input);
    expect(input.parentElement?.className).toBe("aria-field");
    expect([input.className, input.getAttribute("placeholder")]).toEqual(["search", "Search"]);
    fireEvent.change(input, { target: { value: "abcd" } });
    expect(onChange).toHaveBeenCalled();
  });
});

describe("probeSystemFontSizes", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.documentElement.removeAttribute("style");
  });

  it("copies the pixel sizes of the keywords the engine knows and removes its probe", () => {
    vi.spyOn(CSS, "supports").mockImplementation((_property: string, value?: string) => value !== "-apple-system-footnote");
    vi.spyOn(window, "getComputedStyle").mockImplementation(() => ({ fontSize: "14.5px" }) as CSSStyleDeclaration);
    probeSystemFontSizes();
    const style = document.documentElement.style;
    expect(["--fs-body", "--fs-callout", "--fs-sub", "--fs-foot"].map((name) => style.getPropertyValue(name))).toEqual(["14.5px", "14.5px", "14.5px", ""]);
    expect(document.body.childElementCount).toBe(0);
  });

  it("stops at a size that is no pixel length, still removing its probe", () => {
    vi.spyOn(CSS, "supports").mockReturnValue(true);
    vi.spyOn(window, "getComputedStyle").mockImplementation(() => ({ fontSize: "1em" }) as CSSStyleDeclaration);
    expect(() => probeSystemFontSizes()).toThrow('Unexpected computed size "1em" for -apple-system-body');
    expect(document.body.childElementCount).toBe(0);
  });

  it("leaves the defaults when the engine knows none of the keywords", () => {
    probeSystemFontSizes();
    expect(document.documentElement.style.getPropertyValue("--fs-body")).toBe("");
  });
});
