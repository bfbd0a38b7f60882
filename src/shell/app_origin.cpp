#include "shell/app_origin.h"

namespace zelo::shell {

bool is_app_content_url(std::string_view url) {
  return url.size() > kAppOrigin.size() && url.starts_with(kAppOrigin) &&
         url[kAppOrigin.size()] == '/';
}

}  // namespace zelo::shell
