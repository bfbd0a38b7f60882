/*
 * Checks a browser window's request for its suggestions popup, then shows, updates or closes that
 * popup. The label derived from the owner's label ties the two together, so each owner label has
 * one popup label and a repeated "show" names the same popup. The rows and the selected index
 * become one JSON text, which reaches the page both in its address and as an event.
 */
#include "commands/address_suggestions/suggestions_popup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "browser_state/events/event_names.h"
#include "browser_state/tabs/list/labels.h"
#include "json/writer.h"
#include "url/address.h"
#include "url/url.h"

namespace zelo::commands {
namespace {

constexpr std::string_view kInvalidRequest = "Invalid address suggestions request";
constexpr double kGapBelowAnchor = 5;
constexpr double kMinWidth = 320;
constexpr double kMaxWidth = 500;
constexpr double kRowHeight = 48;
constexpr double kExtraHeight = 12;

// Rounds halves away from zero to a 32-bit integer, saturating; NaN gives 0.
double whole_pixels(double value) {
  // NaN is handled first because `std::clamp` cannot order it and would hand it back.
  if (std::isnan(value)) return 0;
  return std::clamp(std::round(value), static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
}

bool finite(const records::SecurityPopoverAnchor& anchor) {
  return std::isfinite(anchor.x) && std::isfinite(anchor.y) && std::isfinite(anchor.width) &&
         std::isfinite(anchor.height);
}

}  // namespace

std::string suggestions_popup_label(std::string_view owner_label) {
  return std::string(browser::kSuggestionsPopupLabelPrefix) + std::string(owner_label);
}

// An empty list has no invalid row, so this gives false and lets a "show" without rows go on to
// close the popup.
bool any_invalid_suggestion_url(std::span<const records::AddressSuggestionRow> rows) {
  return std::any_of(rows.begin(), rows.end(),
                     [](const auto& row) { return !url::normalize_address(row.url).ok(); });
}

std::string suggestions_popup_state(std::span<const records::AddressSuggestionRow> rows,
                                    std::size_t selected_index) {
  std::string out;
  json::Writer writer(out);
  writer.begin_object();
  writer.key("rows");
  writer.begin_array();
  for (const auto& row : rows) {
    writer.begin_object();
    writer.key("source");
    writer.string(row.source);
    writer.key("title");
    writer.string(row.title);
    writer.key("url");
    writer.string(row.url);
    writer.end_object();
  }
  writer.end_array();
  writer.key("selectedIndex");
  writer.unsigned_integer(selected_index);
  writer.end_object();
  return out;
}

shell::LogicalRect suggestions_popup_bounds(const records::SecurityPopoverAnchor& anchor,
                                            std::size_t row_count) {
  // An anchor at y 40 with height 32 puts the popup at 40 + 32 + 5 = 77. An anchor 200 wide gives
  // the minimum of 320, and one 700 wide gives 500. Eight rows make it 48 * 8 + 12 = 396 high.
  // Only the position is rounded to whole pixels.
  return {
      .x = whole_pixels(anchor.x),
      .y = whole_pixels(anchor.y + anchor.height + kGapBelowAnchor),
      .width = std::min(kMaxWidth, std::max(kMinWidth, anchor.width)),
      .height = kRowHeight * static_cast<double>(row_count) + kExtraHeight,
  };
}

Result<void> control_address_suggestions_popover(shell::Application& app, const std::string& caller,
                                                 const std::string& action,
                                                 const records::SecurityPopoverAnchor& anchor,
                                                 std::span<const records::AddressSuggestionRow> rows,
                                                 std::size_t selected_index) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Address suggestions require the trusted browser UI");
  }
  // These checks hold for "close" too: it also needs a finite anchor with a positive size and
  // valid rows. A single bad URL refuses the whole request, and nothing is shown in part.
  if ((action != "show" && action != "close") || !finite(anchor) || !(anchor.width > 0) ||
      !(anchor.height > 0) || rows.size() > kMaxSuggestionRows || any_invalid_suggestion_url(rows)) {
    return Error(std::string(kInvalidRequest));
  }
  const std::string label = suggestions_popup_label(caller);
  // This comes before the owner window is looked up, so closing does not need it. A popup that is
  // already gone counts as closed.
  if (action == "close" || rows.empty()) {
    auto popup = app.webview(label);
    if (!popup) return {};
    return popup->close();
  }
  auto owner = app.window(caller);
  if (!owner) return Error("Browser window is unavailable");
  const std::string state = suggestions_popup_state(rows, selected_index);
  auto shown = owner->show_popup({
      .label = label,
      .page = "index.html?page=address-suggestions&owner=" + caller + "&initial=" + url::form_urlencode(state),
      .title = "Address suggestions",
      .bounds = suggestions_popup_bounds(anchor, rows.size()),
  });
  // The event goes out only after the popup was shown, and a failed send does not fail the
  // command. The state is form-encoded in the page address but sent unencoded here.
  if (!shown) return shown.error();
  (void)app.emit_to(label, browser::kAddressSuggestionsEvent, state);
  return {};
}

}  // namespace zelo::commands
