import { useBrowserWindow } from "../window/windowModel";

/** The toolbar above the page area (navigation, address bar, find bar, downloads). */
export function Toolbar() {
  useBrowserWindow();
  return <header className="toolbar" />;
}
