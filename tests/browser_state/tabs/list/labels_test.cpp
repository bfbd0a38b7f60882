#include "browser_state/tabs/list/labels.h"

#include <gtest/gtest.h>

namespace zelo::browser {
namespace {

TEST(TrustedBrowserLabel, AcceptsOnlyTheBrowserWindowUi) {
  struct Case {
    std::string_view label;
    bool trusted;
  };
  const Case cases[] = {
      {"main", true},
      {"browser-window-2", true},
      {"browser-window-", true},
      {"browser-window", false},
      {"Main", false},
      {"main2", false},
      {"main ", false},
      {"page-tab-1", false},
      {"address-suggestions-main", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_trusted_browser_label(c.label), c.trusted) << "label: " << c.label;
  }
}

}  // namespace
}  // namespace zelo::browser
