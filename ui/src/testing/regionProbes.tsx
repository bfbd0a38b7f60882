// Stand-ins for the toolbar and the page area in tests of the window's own behaviour: they show
// the shared state a test needs to see (message, address text, find bar) and nothing else.
import { useBrowserWindow } from "../window/windowModel";

export function ProbeToolbar() {
  const model = useBrowserWindow();
  return (
    <header className="toolbar">
      <input
        aria-label="Search or enter address"
        ref={model.addressFieldRef}
        value={model.addressText}
        onChange={(event) => model.setAddressText(event.currentTarget.value)}
      />
      {model.findBarOpen ? <div role="search" aria-label="Find in page" /> : null}
    </header>
  );
}

export function ProbePageArea() {
  const model = useBrowserWindow();
  return (
    <section className="webview-slot">
      <p data-testid="window-message">{model.message}</p>
    </section>
  );
}
