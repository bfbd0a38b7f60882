/*
 * Tells browser UI labels from others, such as "page-" tab labels, by text alone.
 */
#include "browser/tabs/labels.h"

namespace zelo::browser {

bool is_trusted_browser_label(std::string_view label) {
  return label == kMainWindowLabel || label.starts_with(kBrowserWindowLabelPrefix);
}

}  // namespace zelo::browser
