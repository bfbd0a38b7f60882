#pragma once

// The events the back end sends to the webviews of the UI: every name in one
// table. The UI subscribes to these exact texts.

#include <array>
#include <string_view>

namespace zelo::browser {

// To every browser window.
inline constexpr std::string_view kTabsChangedEvent = "browser://tabs-changed";
inline constexpr std::string_view kHistoryChangedEvent = "browser://history-changed";
inline constexpr std::string_view kBookmarksChangedEvent = "browser://bookmarks-changed";
inline constexpr std::string_view kDownloadsChangedEvent = "browser://downloads-changed";
// To one browser window.
inline constexpr std::string_view kSplitChangedEvent = "browser://split-changed";
inline constexpr std::string_view kPagePointerDownEvent = "browser://page-pointer-down";
inline constexpr std::string_view kLaunchRequestEvent = "browser://launch-request";
inline constexpr std::string_view kOpenTabInFolderEvent = "browser://open-tab-in-folder";
inline constexpr std::string_view kTabPositionMenuEvent = "browser://tab-position-menu";
inline constexpr std::string_view kShortcutEvent = "browser://shortcut";
inline constexpr std::string_view kOpenSettingsEvent = "browser://open-settings";
inline constexpr std::string_view kOpenUrlFromMenuEvent = "browser://open-url-from-menu";
inline constexpr std::string_view kShowHistoryEvent = "browser://show-history";
inline constexpr std::string_view kShowDownloadsEvent = "browser://show-downloads";
inline constexpr std::string_view kShowShortcutsEvent = "browser://show-shortcuts";
inline constexpr std::string_view kClearHistoryRequestEvent = "browser://clear-history-request";
inline constexpr std::string_view kImportBookmarksEvent = "browser://import-bookmarks";
inline constexpr std::string_view kExportBookmarksEvent = "browser://export-bookmarks";
// To an address-suggestions popup.
inline constexpr std::string_view kAddressSuggestionsEvent = "browser://address-suggestions";

// The events whose payload is a whole state (a window's tabs or split, the
// history list, the bookmarks, the downloads): a UI needs only the latest.
inline constexpr bool is_state_event(std::string_view event) {
  return event == kTabsChangedEvent || event == kHistoryChangedEvent || event == kBookmarksChangedEvent ||
         event == kDownloadsChangedEvent || event == kSplitChangedEvent;
}

// Every event the back end sends.
inline constexpr std::array kEventNames = {
    kTabsChangedEvent,       kHistoryChangedEvent,  kBookmarksChangedEvent,   kDownloadsChangedEvent,
    kSplitChangedEvent,      kPagePointerDownEvent, kLaunchRequestEvent,      kOpenTabInFolderEvent,
    kTabPositionMenuEvent,   kShortcutEvent,        kOpenSettingsEvent,       kOpenUrlFromMenuEvent,
    kShowHistoryEvent,       kShowDownloadsEvent,   kShowShortcutsEvent,      kClearHistoryRequestEvent,
    kImportBookmarksEvent,   kExportBookmarksEvent, kAddressSuggestionsEvent,
};

}  // namespace zelo::browser
