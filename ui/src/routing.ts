export type PageName = "address-suggestions" | "tree" | "browser";

/** Which page the UI document renders, from the `page` query parameter (exact match). */
export function pageForQuery(search: string): PageName {
  const page = new URLSearchParams(search).get("page");
  if (page === "address-suggestions") return "address-suggestions";
  if (page === "tree") return "tree";
  return "browser";
}
