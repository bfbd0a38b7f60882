// Counts the browser window's renders in a component test: every render of the window runs its
// state hook once. A test file installs the count with
//   vi.mock("../window/useWindowState", async (importOriginal) =>
//     (await import("../testing/windowRenders")).countWindowRenders(importOriginal));
// (the factory imports this module itself, as mock factories run before the file's imports) and
// reads `windowRenders.count`.
type WindowStateModule = typeof import("../window/useWindowState");

export const windowRenders = { count: 0 };

export async function countWindowRenders(importOriginal: () => Promise<unknown>): Promise<WindowStateModule> {
  const real = (await importOriginal()) as WindowStateModule;
  return {
    useWindowState: () => {
      windowRenders.count += 1;
      return real.useWindowState();
    },
  };
}
