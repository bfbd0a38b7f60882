import type { FilterSettingsView } from "../bridge/types";
import { SettingsCard } from "./InternalPageFrame";

export interface FilterUpdateProgress {
  phase: "downloading";
  receivedBytes: number;
  totalBytes: number | null;
}

/** The content-filter state the Privacy section shows and the handlers that change it. */
export interface FilteringState {
  settings: FilterSettingsView | undefined;
  busy: boolean;
  progress: FilterUpdateProgress | undefined;
  /** The website the exception card is about, or "". */
  currentSite: string;
  setFilteringEnabled: (enabled: boolean) => void;
  setFilterSiteException: (enabled: boolean) => void;
  updateFilterList: () => void;
}

export interface PrivacySectionProps {
  onNewPrivateTab: () => void;
  onClearData: () => void;
  filtering: FilteringState;
}

const dateTimeFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

export function filteringExplanation(settings: FilterSettingsView | undefined): string {
  const state = !settings?.enabled
    ? "Ad and tracker blocking is disabled."
    : settings.updatedAt != null
      ? "EasyList based blocking is active for new and reloaded pages."
      : "The built-in starter rules are active until EasyList is updated.";
  return `${state} Changes reload open website tabs.`;
}

export function filterListExplanation(settings: FilterSettingsView | undefined, locale?: string): string {
  if (!settings) return "Loading filter status… The compiler skips unsupported EasyList syntax.";
  const updated =
    settings.updatedAt != null
      ? `Updated ${(locale ? new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }) : dateTimeFormat).format(new Date(settings.updatedAt * 1000))}`
      : "Using the built-in starter set";
  return `${new Intl.NumberFormat(locale).format(settings.acceptedRules)} supported rules · ${updated} The compiler skips unsupported EasyList syntax.`;
}

export function PrivacySection({ onNewPrivateTab, onClearData, filtering }: PrivacySectionProps) {
  const { settings, busy, progress, currentSite } = filtering;
  const excepted = currentSite !== "" && (settings?.exceptions ?? []).includes(currentSite);
  return (
    <section className="settings-section" aria-labelledby="settings-privacy">
      <h2 id="settings-privacy">Privacy</h2>
      <SettingsCard title="Private tab" explanation="Open a tab with ephemeral website storage. Private tabs are excluded from history and session recovery.">
        <button type="button" className="button-base" data-variant="secondary" onClick={onNewPrivateTab}>
          New private tab
        </button>
      </SettingsCard>
      <SettingsCard title="Clear browsing data" explanation="Clear website storage for this browser profile and remove browsing history.">
        <button type="button" className="button-base" data-variant="secondary" onClick={onClearData}>
          Clear data
        </button>
      </SettingsCard>
      <SettingsCard title="Content filtering" explanation={filteringExplanation(settings)}>
        <button
          type="button"
          className="button-base"
          data-variant="secondary"
          disabled={busy || !settings}
          onClick={() => filtering.setFilteringEnabled(!settings?.enabled)}
        >
          {settings?.enabled ? "Turn off" : "Turn on"}
        </button>
      </SettingsCard>
      <SettingsCard
        title="Filter list"
        explanation={
          <>
            {filterListExplanation(settings)}
            {busy ? (
              <span className="filter-update-progress" role="status" aria-live="polite">
                Connecting to EasyList…
                {progress ? <progress aria-label="EasyList download progress" /> : null}
              </span>
            ) : null}
          </>
        }
      >
        <button type="button" className="button-base" data-variant="secondary" disabled={busy} onClick={filtering.updateFilterList}>
          {busy ? "Updating…" : "Update EasyList"}
        </button>
      </SettingsCard>
      <SettingsCard
        title="Current site"
        explanation={currentSite ? `Allow requests on ${currentSite} by disabling filtering for this site.` : "Open a website to manage its filter exception."}
      >
        <button
          type="button"
          className="button-base"
          data-variant="secondary"
          disabled={busy || currentSite === ""}
          onClick={() => filtering.setFilterSiteException(!excepted)}
        >
          {excepted ? "Enable for site" : "Disable for site"}
        </button>
      </SettingsCard>
    </section>
  );
}
