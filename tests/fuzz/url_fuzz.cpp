// libFuzzer target for the URL parser and address normalisation. Besides
// the sanitizers' findings it checks that a parsed URL's serialisation
// parses again to the same serialisation.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/address.h"
#include "url/url.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_round_trip(const zelo::url::Url& url) {
  const std::string href = url.href();
  const auto again = zelo::url::parse(href);
  check(again.ok());
  check(again->href() == href);
  // The getters never throw and the origin always serialises.
  (void)url.origin().serialize();
  (void)(url.host() + url.port() + url.pathname() + url.search() + url.hash());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The whole input as a URL, then split at the first line feed into an
  // input and a base.
  if (auto url = zelo::url::parse(bytes); url.ok()) check_round_trip(*url);
  if (const std::size_t split = bytes.find('\n'); split != std::string_view::npos) {
    const auto base = zelo::url::parse(bytes.substr(split + 1));
    if (base.ok()) {
      check_round_trip(*base);
      if (auto url = zelo::url::parse(bytes.substr(0, split), &base.value()); url.ok()) {
        check_round_trip(*url);
      }
    }
  }

  if (auto address = zelo::url::normalize_address(bytes); address.ok()) {
    check(address->scheme() == "http" || address->scheme() == "https");
    check(address->host_record().has_value() && !address->has_credentials());
    check_round_trip(*address);
  }
  if (auto link = zelo::url::check_external_link_url(bytes); link.ok()) check_round_trip(*link);
  return 0;
}
