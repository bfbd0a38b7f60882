import { Search } from "lucide-react";
import type { CSSProperties, FormEvent } from "react";
import { PlainTextField, QuietButton } from "../bridge/controls";
import { useAddressText, type AddressEntry } from "../toolbar/addressEntry";

/** The sites the start page offers, each by the address of its home page. */
export const suggestedSites: readonly (readonly [name: string, url: string])[] = [
  ["Google", "https://www.google.com/"],
  ["Wikipedia", "https://www.wikipedia.org/"],
  ["GitHub", "https://github.com/"],
];

export interface StartPageProps {
  /** The search field shows the address field's text, and typing here changes both. */
  address: AddressEntry;
  onSubmit: (event: FormEvent) => void;
  onNavigate: (url: string) => void;
  hasShell: boolean;
  message: string;
  /** Set when the tab is one of a split's two: the page then covers only that pane. */
  paneStyle?: CSSProperties | undefined;
}

/** What an empty tab shows: a search field and a few sites to start from. */
export function StartPage({ address, onSubmit, onNavigate, hasShell, message, paneStyle }: StartPageProps) {
  const addressText = useAddressText(address);
  return (
    <section className={paneStyle ? "start-page start-page-in-split" : "start-page"} style={paneStyle} aria-label="Start page">
      <div className="start-page-content">
        <div className="start-brand">
          <span className="start-mark" aria-hidden="true">
            z
          </span>
          <p>A curious browser for curious people</p>
        </div>
        <h1>Where to?</h1>
        <p className="start-tagline">A little less clutter. A little more room to explore.</p>
        <form className="start-search" onSubmit={onSubmit}>
          <Search size={18} />
          <PlainTextField
            label="Search the web"
            placeholder="Search or enter a website"
            value={addressText}
            onChange={(event) => address.change({ text: event.target.value })}
          />
          <kbd className="start-search-hint" aria-hidden="true">
            ↵
          </kbd>
        </form>
        {hasShell ? null : <p className="start-note">Run the desktop app to open websites in the native browser view.</p>}
        {message ? (
          <p className="message" role="status">
            {message}
          </p>
        ) : null}
        <div className="start-sites" role="group" aria-label="Suggested sites">
          {suggestedSites.map(([name, url]) => (
            <QuietButton key={name} className="start-site" onClick={() => onNavigate(url)}>
              {name}
            </QuietButton>
          ))}
        </div>
      </div>
    </section>
  );
}
