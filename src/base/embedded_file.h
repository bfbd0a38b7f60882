#pragma once

// A text file compiled into the program (cmake/ZeloEmbedFiles.cmake).

#include <span>
#include <string_view>

namespace zelo {

struct EmbeddedFile {
  std::string_view path;  // relative to the folder it was embedded from
  std::string_view content;
};

}  // namespace zelo
