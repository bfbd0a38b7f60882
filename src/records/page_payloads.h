#pragma once

// Records that pages and the UI hand to the back end, or that it offers to
// pages: page security, popover anchors, address suggestions, tab folders and
// external browsers.

#include <string>

namespace zelo::records {

struct PageSecurityInfo {
  std::string origin;
  bool secure_https = false;
  std::string location;    // permission states, any text
  std::string camera;
  std::string microphone;
  bool playing_audio = false;

  friend bool operator==(const PageSecurityInfo&, const PageSecurityInfo&) = default;
};

// The on-screen rectangle a popover hangs from.
struct SecurityPopoverAnchor {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  friend bool operator==(const SecurityPopoverAnchor&, const SecurityPopoverAnchor&) = default;
};

struct AddressSuggestionRow {
  std::string url;
  std::string title;
  std::string source;

  friend bool operator==(const AddressSuggestionRow&, const AddressSuggestionRow&) = default;
};

// A tab folder of the UI's tab tree, as offered to a page.
struct TabFolderMenuEntry {
  std::string id;
  std::string title;

  friend bool operator==(const TabFolderMenuEntry&, const TabFolderMenuEntry&) = default;
};

struct ExternalBrowser {
  std::string id;
  std::string name;

  friend bool operator==(const ExternalBrowser&, const ExternalBrowser&) = default;
};

}  // namespace zelo::records
