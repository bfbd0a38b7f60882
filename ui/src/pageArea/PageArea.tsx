import { useBrowserWindow } from "../window/windowModel";

/** The page area below the toolbar, where the back end places the website views. */
export function PageArea() {
  useBrowserWindow();
  return <section className="webview-slot" />;
}
