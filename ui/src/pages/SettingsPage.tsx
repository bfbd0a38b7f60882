import type { ReactNode } from "react";
import { aboutLine, buildInfo } from "./buildInfo";
import { InternalPageFrame } from "./InternalPageFrame";

export interface SettingsPageProps {
  message: string;
  onClose: () => void;
  /** The General, Appearance and Privacy sections, in this order. */
  children: ReactNode;
}

export function SettingsPage({ message, onClose, children }: SettingsPageProps) {
  return (
    <InternalPageFrame sectionClass="settings-page" label="Settings" eyebrow="ZELO" heading="Settings" closeLabel="Close settings" onClose={onClose}>
      {children}
      {message ? (
        <p className="message" role="status">
          {message}
        </p>
      ) : null}
      <h2>About</h2>
      <div className="settings-card about-card">
        <div className="settings-card-copy">
          <strong>Zelo</strong>
          <p>{aboutLine(buildInfo)}</p>
        </div>
        <span className="settings-value">{buildInfo.version}</span>
      </div>
    </InternalPageFrame>
  );
}
