/** The stylesheet's font-size variables and the system font keyword that sets each. */
const systemFontProbes: readonly (readonly [variable: string, keyword: string])[] = [
  ["--fs-body", "-apple-system-body"],
  ["--fs-callout", "-apple-system-callout"],
  ["--fs-sub", "-apple-system-subheadline"],
  ["--fs-foot", "-apple-system-footnote"],
];

const pixelSize = /^\d+(\.\d+)?px$/;

/**
 * Copies the platform's system text sizes into the stylesheet's font-size variables. Engines that
 * know none of the keywords keep the stylesheet's defaults.
 */
export function probeSystemFontSizes(doc: Document = document): void {
  const probe = doc.createElement("span");
  probe.setAttribute("aria-hidden", "true");
  probe.style.position = "absolute";
  probe.style.visibility = "hidden";
  doc.body.appendChild(probe);
  try {
    const view = doc.defaultView ?? window;
    for (const [variable, keyword] of systemFontProbes) {
      if (typeof CSS === "undefined" || !CSS.supports("font", keyword)) continue;
      probe.style.font = keyword;
      const size = view.getComputedStyle(probe).fontSize;
      if (!pixelSize.test(size)) {
        throw new Error(`Unexpected computed size "${size}" for ${keyword}`);
      }
      doc.documentElement.style.setProperty(variable, size);
    }
  } finally {
    probe.remove();
  }
}
