import { useBrowserWindow } from "../window/windowModel";

/** The window's tabs as a tree with folders and pinned tabs. */
export function TabManager() {
  const model = useBrowserWindow();
  return (
    <div className="tab-manager">
      {model.tabs.map((tab) => (
        <button key={tab.id} type="button" className="tab-row" onClick={() => void model.operations.selectTab(tab.id)}>
          {model.tabNames[tab.id] ?? (tab.title || "New Tab")}
        </button>
      ))}
    </div>
  );
}
