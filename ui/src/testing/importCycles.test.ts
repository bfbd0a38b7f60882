// The front end's modules import one another one way only: no module reaches itself again
// through its imports (type-only imports count too).
import { describe, expect, it } from "vitest";

/** Every module's text, by its path under src/ (tests left out). */
const sources: Record<string, string> = Object.fromEntries(
  Object.entries(import.meta.glob<string>(["../**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}"], { query: "?raw", import: "default", eager: true })).map(
    ([path, text]) => [joinPath("testing", path), text],
  ),
);

/** A relative import specifier resolved against a folder under src/ ("a/b" + "../c" is "a/c"). */
function joinPath(folder: string, specifier: string): string {
  const parts = folder.split("/").filter(Boolean);
  for (const part of specifier.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  return parts.join("/");
}

/** Each module's relative imports, resolved to modules of the tree. */
function importGraph(modules: Record<string, string>): Map<string, string[]> {
  const folderOf = (path: string) => path.split("/").slice(0, -1).join("/");
  const resolve = (from: string, specifier: string) =>
    [".ts", ".tsx", "/index.ts"].map((suffix) => joinPath(folderOf(from), specifier) + suffix).find((path) => path in modules);
  return new Map(
    Object.entries(modules).map(([path, text]) => {
      const specifiers = [...text.matchAll(/^(?:import|export)\b[^;]*?\bfrom\s+"(\.[^"]+)"/gms)].map((match) => match[1] ?? "");
      return [path, specifiers.flatMap((specifier) => resolve(path, specifier) ?? [])];
    }),
  );
}

/** The first circle of imports found, as the files along it, or none. */
function firstCircle(graph: Map<string, string[]>): string[] | undefined {
  const done = new Set<string>();
  const path: string[] = [];
  const visit = (file: string): string[] | undefined => {
    const at = path.indexOf(file);
    if (at >= 0) return [...path.slice(at), file];
    if (done.has(file)) return undefined;
    path.push(file);
    for (const next of graph.get(file) ?? []) {
      const circle = visit(next);
      if (circle) return circle;
    }
    path.pop();
    done.add(file);
    return undefined;
  };
  for (const file of graph.keys()) {
    const circle = visit(file);
    if (circle) return circle;
  }
  return undefined;
}

describe("the front end's imports", () => {
  it("finds a circle where there is one", () => {
    const graph = new Map([["a", ["b"]], ["b", ["c"]], ["c", ["a"]], ["d", ["a"]]]);
    expect(firstCircle(graph)).toEqual(["a", "b", "c", "a"]);
  });

  it("form no circle", () => {
    const graph = importGraph(sources);
    expect(graph.size).toBeGreaterThan(50);
    expect([...graph.values()].flat().length).toBeGreaterThan(200);
    expect(firstCircle(graph)).toBeUndefined();
  });
});
