// Stand-ins for the toolbar and the page area in tests of the window's own behaviour: they show
// the shared state a test needs to see (message, address text, find bar) and nothing else.
import { useAddressText } from "../toolbar/addressEntry";
import { useBrowserWindow } from "../window/windowModel";

export function ProbeToolbar() {
  const model = useBrowserWindow();
  const addressText = useAddressText(model.address);
  return (
    <header className="toolbar">
      <input
        aria-label="Search or enter address"
        ref={model.addressFieldRef}
        value={addressText}
        onChange={(event) => model.address.change({ text: event.currentTarget.value })}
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
