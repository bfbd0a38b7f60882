import { ChevronDown } from "lucide-react";
import { Button, ListBox, ListBoxItem, Popover, Select, SelectValue } from "react-aria-components";
import type { SidebarSide, TabPosition, ThemeSetting } from "../settings/storage";
import { withSidebarSide, withTabPosition, type Placement } from "./appearance";
import { SettingsCard } from "./InternalPageFrame";

export const tabPositionChoices: readonly (readonly [TabPosition, string])[] = [
  ["left", "←"],
  ["right", "→"],
  ["top", "↑"],
  ["bottom", "↓"],
];

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

export interface AppearanceSectionProps {
  theme: ThemeSetting;
  setTheme: (theme: ThemeSetting) => void;
  tabPosition: TabPosition;
  sidebarSide: SidebarSide;
  /** Sets both together, so the two pickers stay coupled. */
  setPlacement: (placement: Placement) => void;
  sidebarWidth: number;
}

export function AppearanceSection({ theme, setTheme, tabPosition, sidebarSide, setPlacement, sidebarWidth }: AppearanceSectionProps) {
  const placement = { tabPosition, sidebarSide };
  return (
    <section className="settings-section" aria-labelledby="settings-appearance">
      <h2 id="settings-appearance">Appearance</h2>
      <SettingsCard title="Color scheme" explanation="Choose the browser interface appearance.">
        <Select
          className="theme-select"
          aria-label="Color scheme"
          selectedKey={theme}
          onSelectionChange={(key) => {
            if (key === "system" || key === "light" || key === "dark") setTheme(key);
          }}
        >
          <Button className="button-base theme-select-trigger" data-variant="secondary">
            <SelectValue />
            <ChevronDown size={14} />
          </Button>
          <Popover className="react-aria-Popover theme-select-popover">
            <ListBox>
              <ListBoxItem id="system">System</ListBoxItem>
              <ListBoxItem id="light">Light</ListBoxItem>
              <ListBoxItem id="dark">Dark</ListBoxItem>
            </ListBox>
          </Popover>
        </Select>
      </SettingsCard>
      <SettingsCard title="Tab position" explanation="Place tabs in the sidebar or dock them across the top or bottom edge.">
        <div className="tab-position-picker" role="group" aria-label="Tab position">
          {tabPositionChoices.map(([position, arrow]) => (
            <button
              key={position}
              type="button"
              className="button-base"
              data-variant="secondary"
              aria-label={`Tabs on ${position}`}
              title={`Tabs on ${position}`}
              aria-pressed={tabPosition === position}
              onClick={() => setPlacement(withTabPosition(placement, position))}
            >
              <span aria-hidden="true">{arrow}</span> {capitalised(position)}
            </button>
          ))}
        </div>
      </SettingsCard>
      <SettingsCard title="Bookmarks sidebar" explanation="Keep bookmarks on the left or right side of the window.">
        <div className="tab-position-picker sidebar-side-picker" role="group" aria-label="Bookmarks sidebar position">
          {(["left", "right"] as const).map((side) => (
            <button
              key={side}
              type="button"
              className="button-base"
              data-variant="secondary"
              aria-label={`Bookmarks sidebar on ${side}`}
              aria-pressed={sidebarSide === side}
              onClick={() => setPlacement(withSidebarSide(placement, side))}
            >
              {capitalised(side)}
            </button>
          ))}
        </div>
      </SettingsCard>
      <SettingsCard title="Sidebar width" explanation="Resize the sidebar by dragging its inner edge.">
        <span className="settings-value">{Math.round(sidebarWidth)} px</span>
      </SettingsCard>
    </section>
  );
}
