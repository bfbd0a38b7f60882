import "./pages.css";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { QuietButton } from "../bridge/controls";

export interface InternalPageFrameProps {
  sectionClass: string;
  label: string;
  eyebrow: string;
  heading: string;
  closeLabel: string;
  onClose: () => void;
  children: ReactNode;
}

/** The frame every internal page shares: eyebrow, heading and a close button over the content. */
export function InternalPageFrame({ sectionClass, label, eyebrow, heading, closeLabel, onClose, children }: InternalPageFrameProps) {
  return (
    <section className={`internal-page ${sectionClass}`} aria-label={label}>
      <div className="internal-page-content">
        <header className="settings-heading">
          <div>
            <p className="eyebrow">{eyebrow}</p>
            <h1>{heading}</h1>
          </div>
          <QuietButton className="settings-close" aria-label={closeLabel} title={closeLabel} onClick={onClose}>
            <X size={17} />
          </QuietButton>
        </header>
        {children}
      </div>
    </section>
  );
}

/** One box of the Settings page: a bold title, a one-line explanation and its control. */
export function SettingsCard({ title, explanation, children }: { title: string; explanation: ReactNode; children?: ReactNode }) {
  return (
    <div className="settings-card">
      <div className="settings-card-copy">
        <strong>{title}</strong>
        <p>{explanation}</p>
      </div>
      {children}
    </div>
  );
}
