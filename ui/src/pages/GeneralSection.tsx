import { SettingsCard } from "./InternalPageFrame";

export interface GeneralSectionProps {
  onManageBookmarks: () => void;
  pageContextMenu: boolean;
  setPageContextMenu: (enabled: boolean) => void;
}

export function GeneralSection({ onManageBookmarks, pageContextMenu, setPageContextMenu }: GeneralSectionProps) {
  return (
    <section className="settings-section" aria-labelledby="settings-general">
      <h2 id="settings-general">General</h2>
      <SettingsCard title="Bookmarks" explanation="Saved locally in this browser profile.">
        <button type="button" className="button-base" data-variant="secondary" onClick={onManageBookmarks}>
          Manage bookmarks
        </button>
      </SettingsCard>
      <SettingsCard title="Webpage context menu" explanation="Replace the page’s default right-click menu with browser actions.">
        <label className="settings-toggle">
          <input type="checkbox" checked={pageContextMenu} onChange={(event) => setPageContextMenu(event.target.checked)} />
          <span>{pageContextMenu ? "On" : "Off"}</span>
        </label>
      </SettingsCard>
    </section>
  );
}
