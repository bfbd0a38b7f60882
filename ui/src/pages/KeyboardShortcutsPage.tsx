import { InternalPageFrame } from "./InternalPageFrame";

/** The keys listed on the Keyboard Shortcuts page, in their order. */
export const shortcutList: readonly (readonly [name: string, keys: string])[] = [
  ["New tab", "Ctrl+T"],
  ["New private tab", "Ctrl+Shift+N"],
  ["Close tab", "Ctrl+W"],
  ["Reopen closed tab", "Ctrl+Shift+T"],
  ["Next tab", "Ctrl+Tab · Ctrl+PageDown"],
  ["Previous tab", "Ctrl+Shift+Tab · Ctrl+PageUp"],
  ["Focus address bar", "Ctrl+L"],
  ["Find in page", "Ctrl+F"],
  ["Reload page", "Ctrl+R"],
  ["Back", "Alt+←"],
  ["Forward", "Alt+→"],
  ["Zoom in", "Ctrl+Shift+="],
  ["Zoom out", "Ctrl+-"],
  ["Reset zoom", "Ctrl+0"],
  ["Settings", "Ctrl+,"],
];

export function KeyboardShortcutsPage({ onClose }: { onClose: () => void }) {
  return (
    <InternalPageFrame
      sectionClass="history-page shortcuts-page"
      label="Keyboard shortcuts"
      eyebrow="ZELO HELP"
      heading="Keyboard Shortcuts"
      closeLabel="Close shortcuts"
      onClose={onClose}
    >
      <p className="shortcuts-intro">Use these shortcuts while browsing. Some shortcuts vary by platform.</p>
      <ul className="shortcuts-list">
        {shortcutList.map(([name, keys]) => (
          <li key={name} className="shortcut-entry">
            <span>{name}</span>
            <kbd>{keys}</kbd>
          </li>
        ))}
      </ul>
    </InternalPageFrame>
  );
}
