#pragma once

// The address-suggestions popup: a popup of the application's own page that
// a browser window's UI shows under its address field, with the suggestion
// rows it sends. The popup never takes the keyboard focus; the owner window
// keeps it and sends the rows and the selected row again after each change.
// A popup closes with its owner window.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "records/page_payloads.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::size_t kMaxSuggestionRows = 8;

// The popup's label: "address-suggestions-" followed by the owner's label.
std::string suggestions_popup_label(std::string_view owner_label);

// Whether a row's URL fails `normalize_address`; stops at the first one.
bool any_invalid_suggestion_url(std::span<const records::AddressSuggestionRow> rows);

// What the popup page renders, as compact JSON with its keys in alphabetical
// order: {"rows":[{"source","title","url"},...],"selectedIndex":n}.
std::string suggestions_popup_state(std::span<const records::AddressSuggestionRow> rows,
                                    std::size_t selected_index);

// Where the popup goes in its owner's client area: under the anchor's left
// edge, 5 pixels below it; 320 to 500 pixels wide, 48 per row plus 12 high.
shell::LogicalRect suggestions_popup_bounds(const records::SecurityPopoverAnchor& anchor,
                                            std::size_t row_count);

// "show" with rows shows (or moves and updates) the caller's popup and sends
// it "browser://address-suggestions" with the state; "close", or "show"
// without rows, closes it. The caller must be the trusted browser UI.
Result<void> control_address_suggestions_popover(shell::Application& app, const std::string& caller,
                                                 const std::string& action,
                                                 const records::SecurityPopoverAnchor& anchor,
                                                 std::span<const records::AddressSuggestionRow> rows,
                                                 std::size_t selected_index);

}  // namespace zelo::commands
