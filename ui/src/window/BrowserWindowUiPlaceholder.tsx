/**
 * Stands in for the browser window UI until that page is built; it only names the product so
 * that the page a browser window loads is not blank.
 */
export function BrowserWindowUiPlaceholder() {
  return (
    <main className="browser-window-placeholder">
      <h1>Zelo</h1>
    </main>
  );
}
