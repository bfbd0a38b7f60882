#pragma once

// URLs as the WHATWG URL Standard defines them: the basic URL parser (with
// and without a base URL), the URL record, its serialiser, the getters of
// the URL API, the origin, and the application/x-www-form-urlencoded
// serialiser. Strings are UTF-8; ill-formed UTF-8 in an input is read as
// U+FFFD, as a web page's string would be.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace zelo::url {

// A parsed host. Domains and opaque hosts keep their serialised text; an
// empty host (file:///x, or foo:// with nothing before the path) has empty text.
struct Host {
  enum class Kind { domain, ipv4, ipv6, opaque, empty };

  Kind kind = Kind::empty;
  std::string text;
  std::uint32_t ipv4 = 0;
  std::array<std::uint16_t, 8> ipv6{};

  // "example.com", "192.168.0.1", "[::1]", "" for an empty host.
  std::string serialize() const;

  friend bool operator==(const Host&, const Host&) = default;
};

// An origin: either a tuple of scheme, host and port, or opaque.
struct Origin {
  bool opaque = true;
  std::string scheme;
  Host host;
  std::optional<std::uint16_t> port;

  // "https://example.com:8443", or "null" for an opaque origin.
  std::string serialize() const;
};

class Url;

// The basic URL parser. A failure is the value Error("Invalid URL").
Result<Url> parse(std::string_view input, const Url* base = nullptr);

// The URL API's constructor: parses the base first; either failing fails.
Result<Url> parse(std::string_view input, std::string_view base);

class Url {
 public:
  // The record's fields.
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::optional<Host>& host_record() const { return host_; }
  std::optional<std::uint16_t> port_number() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  // Path segments; an opaque path is the single element.
  const std::vector<std::string>& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // http, https, ws, wss, ftp and file.
  bool is_special() const;
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }
  // Sets the user name and the password to "", as the URL API's setters do.
  void clear_credentials() {
    username_.clear();
    password_.clear();
  }

  // The URL serialiser.
  std::string serialize(bool exclude_fragment = false) const;

  // The getters of the URL API, with its names.
  std::string href() const { return serialize(); }
  std::string protocol() const { return scheme_ + ":"; }
  std::string host() const;
  std::string hostname() const;
  std::string port() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;
  Origin origin() const;

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
  std::vector<std::string> path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The application/x-www-form-urlencoded byte serialiser: ASCII letters and
// digits and * - . _ stay, a space becomes "+", every other byte "%XX".
std::string form_urlencode(std::string_view bytes);

// The application/x-www-form-urlencoded serialiser of name-value pairs.
std::string form_urlencoded_serialize(
    const std::vector<std::pair<std::string, std::string>>& tuples);

}  // namespace zelo::url
