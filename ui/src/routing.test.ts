import { describe, expect, it } from "vitest";
import { pageForQuery } from "./routing";

describe("pageForQuery", () => {
  it.each([
    ["?page=tree", "tree"],
    ["?page=address-suggestions", "address-suggestions"],
    ["?page=address-suggestions&initial=%7B%7D", "address-suggestions"],
    ["?page=Tree", "browser"],
    ["?page=", "browser"],
    ["", "browser"],
    ["?other=tree", "browser"],
  ])("%j renders %s", (search, expected) => {
    expect(pageForQuery(search)).toBe(expected);
  });
});
