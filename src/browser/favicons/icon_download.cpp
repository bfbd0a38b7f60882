/*
 * Runs one blocking libcurl transfer and turns its outcome into an image, an empty optional or an
 * Error. `download_icon` configures the handle, and during the transfer the two callbacks fill an
 * Exchange on its stack. Only client setup problems become Errors; once the transfer starts, a
 * failure or an unsuitable response gives an empty optional.
 */
#include "browser/favicons/icon_download.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>

#include "browser/favicons/favicon_rules.h"

namespace zelo::browser {
namespace {

// Reached by the callbacks through their `user` pointer, so it must outlive `curl_easy_perform`.
struct Exchange {
  std::optional<std::string> content_type;  // the first Content-Type header
  std::string body;
  bool too_long = false;
};

// Header lines arrive one by one; a new response head (after 1xx) starts
// over.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  // libcurl does not null-terminate the data, so the view takes its length from the arguments.
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // Drops a type seen in an earlier response head, which would otherwise block the final one
    // under the first-header rule.
    exchange->content_type.reset();
    return size * count;
  }
  constexpr std::string_view kName = "content-type:";
  // Returning the full byte count tells libcurl to go on; a different count would abort the
  // transfer.
  if (exchange->content_type || line.size() < kName.size()) return size * count;
  for (std::size_t i = 0; i < kName.size(); ++i) {
    const char c = line[i];
    // Header names ignore case, so ASCII capitals are lowered before comparing: "Content-Type:"
    // matches.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kName[i]) return size * count;
  }
  std::string_view value = line.substr(kName.size());
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.remove_suffix(1);
  // The space after the colon stays in the value; `image_media_type` trims it later.
  exchange->content_type = std::string(value);
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  // Checked before appending, so the body never passes the limit, even when the response declares
  // no length. With 524,000 bytes held, a chunk of 1,000 would make 525,000 and is refused.
  if (exchange->body.size() + bytes > kMaxFaviconBytes) {
    // Reading stops one chunk past the limit: the transfer is abandoned.
    exchange->too_long = true;
    return CURL_WRITEFUNC_ERROR;
  }
  exchange->body.append(data, bytes);
  return bytes;
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

bool curl_ready() {
  // A function-local static is initialised once even with several threads calling; a failed
  // initialisation is remembered, and every later call fails too.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

Result<std::optional<IconImage>> download_icon(const std::string& url,
                                               std::chrono::milliseconds time_limit) {
  if (!curl_ready()) return Error("The HTTP client could not be initialised");
  // The deleter frees the handle on every return path below.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Error("The HTTP client could not be created");
  CURL* handle = curl.get();
  Exchange exchange;
  char message[CURL_ERROR_SIZE] = {};
  // The chain stops at the first refused option, so no transfer runs on a partly configured
  // handle. libcurl reads a timeout of 0 as no limit, so `time_limit` must be at least one
  // millisecond to have effect. CURLOPT_NOSIGNAL keeps libcurl from using signals for timeouts,
  // which matters when several threads run.
  const bool configured =
      curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      // The path goes out exactly as given, dot segments and all.
      curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count())) == CURLE_OK &&
      // A declared length beyond the limit ends the exchange before the body.
      curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(kMaxFaviconBytes)) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message) == CURLE_OK;
  if (!configured) return Error("The HTTP client could not be configured");

  // An abort by `on_body` also ends here, as a write error.
  if (curl_easy_perform(handle) != CURLE_OK) return std::optional<IconImage>();
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // Redirects are not followed, so a 3xx answer counts as no image.
  if (status < 200 || status > 299) return std::optional<IconImage>();
  if (!exchange.content_type || exchange.too_long || exchange.body.empty()) {
    return std::optional<IconImage>();
  }
  std::optional<std::string> media_type = image_media_type(*exchange.content_type);
  if (!media_type) return std::optional<IconImage>();
  return std::optional<IconImage>(IconImage{std::move(*media_type), std::move(exchange.body)});
}

}  // namespace zelo::browser
