/** The one row of a tree that takes the Tab key: the first preferred id present, else the first row. */
export function rovingTabStop(rowIds: readonly string[], ...preferredIds: (string | null | undefined)[]): string | undefined {
  for (const id of preferredIds) {
    if (id != null && rowIds.includes(id)) return id;
  }
  return rowIds[0];
}
