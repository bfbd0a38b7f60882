/*
 * Parses URL text into a Url, resolving it against an optional base, and turns Url values and form
 * data back into strings. parse cleans the input and hands it to Parser, whose run method walks
 * the bytes as a state machine and fills url_ piece by piece. The states share one pointer and one
 * text buffer, so each state has to leave both as the next one expects. Hosts go to parse_host,
 * and other components are percent-encoded as they are stored. The serializers and getters
 * therefore only join stored parts and encode nothing, while the form functions at the end do
 * their own encoding.
 */
#include "url/url.h"

#include <cstdint>

#include "text/utf8.h"
#include "url/host.h"
#include "url/percent.h"

namespace zelo::url {
namespace {

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// "file" is special but has no default port, and neither do non-special schemes; for those the
// parser keeps whatever port is written.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Accepts the "C|" spelling too; the path state rewrites it to "C:" when it stores the first
// segment of a file URL.
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// The letter pair must be a whole segment: "C:/x" and "C:?q" qualify, "C:x" doesn't.
bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// The encoded spelling has to be matched here because the path encode set leaves "%" alone, so
// "%2e" reaches the buffer as it was written.
bool is_single_dot_segment(std::string_view text) {
  return text == "." || equals_ignoring_case(text, "%2e");
}

bool is_double_dot_segment(std::string_view text) {
  return text == ".." || equals_ignoring_case(text, ".%2e") ||
         equals_ignoring_case(text, "%2e.") || equals_ignoring_case(text, "%2e%2e");
}

bool is_c0_control_or_space(unsigned char c) { return c <= 0x20; }

bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// The basic URL parser's state machine, without the setters' state override.
class Parser {
 public:
  // The base isn't copied, so it must stay alive until run returns. A null base means that only
  // absolute URLs can be parsed.
  Parser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

  std::optional<Url> run();

 private:
  enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
  };

  // The byte at pointer_, or -1 past the end (EOF). pointer_ may be -1
  // after "start over"; the loop's increment brings it back to 0.
  int c() const {
    // The cast to unsigned keeps bytes of 0x80 and above positive, so none of them can be mistaken
    // for the -1 that marks the end.
    return pointer_ >= 0 && static_cast<std::size_t>(pointer_) < input_.size()
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
               : -1;
  }
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next <= input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  std::string_view from_pointer() const {
    const auto at = static_cast<std::size_t>(pointer_);
    return at <= input_.size() ? std::string_view(input_).substr(at) : std::string_view();
  }
  bool special() const { return is_special_scheme(url_.scheme_); }
  // A backslash counts as a slash only for special schemes, so url_.scheme_ must be set before
  // this is called.
  bool ends_component(int ch) const {
    return ch == -1 || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\');
  }
  void shorten_path();

  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  // Text collected for the current component. States empty it before moving on, except that
  // file_host leaves a drive letter in it for the path state.
  std::string buffer_;
  bool at_sign_seen_ = false;
  // True between "[" and "]" in the host state, where colons belong to an IPv6 address and don't
  // start a port.
  bool inside_brackets_ = false;
  // Stays set across later "@" signs, so once a colon has been seen the rest of the credentials go
  // to the password.
  bool password_token_seen_ = false;
  std::ptrdiff_t pointer_ = 0;
};

// Removes the last segment but never a file URL's lone drive letter: with path "C:", a ".." leaves
// "C:" in place. An empty path stays empty.
void Parser::shorten_path() {
  auto& path = url_.path_;
  if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  if (!path.empty()) path.pop_back();
}

std::optional<Url> Parser::run() {
  // Each pass handles one position, the end of input included. The increment runs after every
  // pass, so a state that does --pointer_ hands the same byte to the next state, and one that does
  // ++pointer_ skips a byte.
  for (;; ++pointer_) {
    const int ch = c();
    switch (state_) {
      case State::scheme_start:
        if (is_ascii_alpha(ch)) {
          buffer_ += ascii_lower(static_cast<char>(ch));
          state_ = State::scheme;
        } else {
          state_ = State::no_scheme;
          --pointer_;
        }
        break;

      case State::scheme:
        if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
          buffer_ += ascii_lower(static_cast<char>(ch));
        } else if (ch == ':') {
          url_.scheme_ = std::move(buffer_);
          // A moved-from string has an unspecified value, so it is cleared before a later state
          // appends to it.
          buffer_.clear();
          if (url_.scheme_ == "file") {
            state_ = State::file;
          } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
            state_ = State::special_relative_or_authority;
          } else if (special()) {
            state_ = State::special_authority_slashes;
          } else if (remaining().starts_with('/')) {
            state_ = State::path_or_authority;
            ++pointer_;
          } else {
            url_.opaque_path_ = true;
            // An opaque path is stored as exactly one string, which the opaque_path state appends
            // to through path_[0].
            url_.path_.assign(1, std::string());
            state_ = State::opaque_path;
          }
        } else {
          // No colon followed the leading letters, so this wasn't a scheme. For "foo/bar" the
          // buffer is dropped and reading restarts at index 0 as a relative reference.
          buffer_.clear();
          state_ = State::no_scheme;
          pointer_ = -1;
        }
        break;

      case State::no_scheme:
        // A relative reference needs a base, and a base with an opaque path can only have its
        // fragment replaced. Later states reached from here rely on this null check when they read
        // base_.
        if (base_ == nullptr || (base_->opaque_path_ && ch != '#')) {
          return std::nullopt;
        } else if (base_->opaque_path_ && ch == '#') {
          url_.scheme_ = base_->scheme_;
          url_.path_ = base_->path_;
          url_.opaque_path_ = true;
          url_.query_ = base_->query_;
          url_.fragment_ = std::string();
          state_ = State::fragment;
        } else if (base_->scheme_ != "file") {
          state_ = State::relative;
          --pointer_;
        } else {
          state_ = State::file;
          --pointer_;
        }
        break;

      case State::special_relative_or_authority:
        if (ch == '/' && remaining().starts_with('/')) {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::relative;
          --pointer_;
        }
        break;

      case State::path_or_authority:
        if (ch == '/') {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::relative:
        // Set first because special() reads it on the lines below. base_ can't be null here: both
        // states that lead to this one have checked it.
        url_.scheme_ = base_->scheme_;
        if (ch == '/') {
          state_ = State::relative_slash;
        } else if (special() && ch == '\\') {
          state_ = State::relative_slash;
        } else {
          // An empty reference ends with these copies, which gives the base without its fragment.
          // "?" replaces the query, and "#" keeps it.
          url_.username_ = base_->username_;
          url_.password_ = base_->password_;
          url_.host_ = base_->host_;
          url_.port_ = base_->port_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (ch == '?') {
            url_.query_ = std::string();
            state_ = State::query;
          } else if (ch == '#') {
            url_.fragment_ = std::string();
            state_ = State::fragment;
          } else if (ch != -1) {
            // A path reference drops the base's query and last segment: "x" against "/a/b?q"
            // removes "b" and leads to "/a/x".
            url_.query_.reset();
            shorten_path();
            state_ = State::path;
            --pointer_;
          }
        }
        break;

      case State::relative_slash:
        if (special() && (ch == '/' || ch == '\\')) {
          state_ = State::special_authority_ignore_slashes;
        } else if (ch == '/') {
          state_ = State::authority;
        } else {
          // One slash keeps the base's authority but copies no path, so "/x" replaces the whole
          // path.
          url_.username_ = base_->username_;
          url_.password_ = base_->password_;
          url_.host_ = base_->host_;
          url_.port_ = base_->port_;
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::special_authority_slashes:
        if (ch == '/' && remaining().starts_with('/')) {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::special_authority_ignore_slashes;
          --pointer_;
        }
        break;

      case State::special_authority_ignore_slashes:
        if (ch != '/' && ch != '\\') {
          state_ = State::authority;
          --pointer_;
        }
        break;

      case State::authority:
        if (ch == '@') {
          // An earlier "@" turns out to be part of the credentials. For "a@b@h" the first pass
          // stores "a", the second sees "%40b", and the username becomes "a%40b". The userinfo set
          // doesn't contain "%", so the inserted text isn't encoded twice.
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (std::size_t i = 0; i < buffer_.size(); ++i) {
            const char b = buffer_[i];
            // Only the first colon separates username from password; later ones are encoded into
            // the password as "%3A".
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            std::string& target = password_token_seen_ ? url_.password_ : url_.username_;
            percent_encode_append(target, std::string_view(&buffer_[i], 1), EncodeSet::userinfo);
          }
          buffer_.clear();
        } else if (ends_component(ch)) {
          if (at_sign_seen_ && buffer_.empty()) return std::nullopt;
          // The buffer holds the bytes since the last "@", or the whole authority, and these are
          // read again as host and port. For "h.com/" with the slash at index p, p - 6 plus the
          // loop's increment lands on "h" at p - 5.
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::host;
        } else {
          buffer_ += static_cast<char>(ch);
        }
        break;

      case State::host:
        if (ch == ':' && !inside_brackets_) {
          // A port needs a host before it, for non-special schemes as well.
          if (buffer_.empty()) return std::nullopt;
          auto host = parse_host(buffer_, !special());
          if (!host) return std::nullopt;
          url_.host_ = std::move(*host);
          buffer_.clear();
          state_ = State::port;
        } else if (ends_component(ch)) {
          --pointer_;
          // Only special schemes reject an empty host at this point; for others the empty text
          // goes on to parse_host.
          if (special() && buffer_.empty()) return std::nullopt;
          auto host = parse_host(buffer_, !special());
          if (!host) return std::nullopt;
          url_.host_ = std::move(*host);
          buffer_.clear();
          state_ = State::path_start;
        } else {
          if (ch == '[') inside_brackets_ = true;
          if (ch == ']') inside_brackets_ = false;
          buffer_ += static_cast<char>(ch);
        }
        break;

      case State::port:
        if (is_ascii_digit(ch)) {
          buffer_ += static_cast<char>(ch);
        } else if (ends_component(ch)) {
          if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer_) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              // Testing after every digit keeps the value at 65535 or less before the next
              // multiplication, so a long run of digits can't overflow. "70000" fails on its last
              // digit.
              if (port > 65535) return std::nullopt;
            }
            const auto fallback = default_port(url_.scheme_);
            if (fallback && *fallback == port) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
          }
          state_ = State::path_start;
          --pointer_;
        } else {
          return std::nullopt;
        }
        break;

      case State::file:
        url_.scheme_ = "file";
        // Gives the URL a host that is present even when nothing names one, so serialize still
        // writes the "//" after "file:".
        url_.host_ = Host{};
        if (ch == '/' || ch == '\\') {
          state_ = State::file_slash;
        } else if (base_ != nullptr && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (ch == '?') {
            url_.query_ = std::string();
            state_ = State::query;
          } else if (ch == '#') {
            url_.fragment_ = std::string();
            state_ = State::fragment;
          } else if (ch != -1) {
            url_.query_.reset();
            // A relative name drops the base's last segment, while a drive letter such as "C:/x"
            // starts a new path and discards the base's segments.
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path();
            } else {
              url_.path_.clear();
            }
            state_ = State::path;
            --pointer_;
          }
        } else {
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::file_slash:
        if (ch == '/' || ch == '\\') {
          state_ = State::file_host;
        } else {
          if (base_ != nullptr && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            // "/x" against a base path of "C:/a" stays on that drive and becomes "C:/x". If the
            // input names a drive itself, the base's drive isn't added.
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path_.empty() &&
                is_normalized_windows_drive_letter(base_->path_[0])) {
              url_.path_.push_back(base_->path_[0]);
            }
          }
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::file_host:
        if (ch == -1 || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
          --pointer_;
          if (is_windows_drive_letter(buffer_)) {
            // The buffer is kept and becomes the first path segment.
            state_ = State::path;
          } else if (buffer_.empty()) {
            url_.host_ = Host{};
            state_ = State::path_start;
          } else {
            auto host = parse_host(buffer_, !special());
            if (!host) return std::nullopt;
            if (host->kind == Host::Kind::domain && host->text == "localhost") host = Host{};
            url_.host_ = std::move(*host);
            buffer_.clear();
            state_ = State::path_start;
          }
        } else {
          buffer_ += static_cast<char>(ch);
        }
        break;

      case State::path_start:
        if (special()) {
          state_ = State::path;
          if (ch != '/' && ch != '\\') --pointer_;
        } else if (ch == '?') {
          url_.query_ = std::string();
          state_ = State::query;
        } else if (ch == '#') {
          url_.fragment_ = std::string();
          state_ = State::fragment;
        } else if (ch != -1) {
          state_ = State::path;
          if (ch != '/') --pointer_;
        }
        break;

      case State::path:
        if (ch == -1 || ch == '/' || (special() && ch == '\\') || ch == '?' || ch == '#') {
          const bool slash = ch == '/' || (special() && ch == '\\');
          // Without a slash after it, a dot segment leaves an empty last segment: "/a/b/.."
          // removes "b", adds "" and gives "/a/". With a slash nothing is added, because the next
          // segment follows.
          if (is_double_dot_segment(buffer_)) {
            shorten_path();
            if (!slash) url_.path_.emplace_back();
          } else if (is_single_dot_segment(buffer_) && !slash) {
            url_.path_.emplace_back();
          } else if (!is_single_dot_segment(buffer_)) {
            // "|" isn't in the path encode set, so "C|" arrives here unencoded and can be
            // rewritten to "C:". This applies only to the first segment of a file URL.
            if (url_.scheme_ == "file" && url_.path_.empty() && is_windows_drive_letter(buffer_)) {
              buffer_[1] = ':';
            }
            url_.path_.push_back(std::move(buffer_));
          }
          buffer_.clear();
          if (ch == '?') {
            url_.query_ = std::string();
            state_ = State::query;
          } else if (ch == '#') {
            url_.fragment_ = std::string();
            state_ = State::fragment;
          }
        } else {
          // The whole run up to the segment's end, at once.
          const std::string_view rest = from_pointer();
          // The current byte is no delimiter, so the run is at least one byte long. When no
          // delimiter follows, find_first_of returns npos and the minimum picks the rest of the
          // input.
          const std::size_t run =
              std::min(rest.find_first_of(special() ? std::string_view("/\\?#") : std::string_view("/?#")),
                       rest.size());
          percent_encode_append(buffer_, rest.substr(0, run), EncodeSet::path);
          // One less than the run, because the loop's increment adds the last step and lands on
          // the delimiter or the end.
          pointer_ += static_cast<std::ptrdiff_t>(run) - 1;
        }
        break;

      case State::opaque_path:
        if (ch == '?') {
          url_.query_ = std::string();
          state_ = State::query;
        } else if (ch == '#') {
          url_.fragment_ = std::string();
          state_ = State::fragment;
        } else if (ch == ' ') {
          // A space that would end the path before a query or fragment is
          // encoded, so the path never ends in a space.
          const std::string_view rest = remaining();
          url_.path_[0] += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
        } else if (ch != -1) {
          const char byte = static_cast<char>(ch);
          // Opaque paths use the smallest set: only C0 controls, DEL and non-ASCII bytes are
          // encoded, so quotes and angle brackets stay as they are.
          percent_encode_append(url_.path_[0], std::string_view(&byte, 1), EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (ch == -1 || ch == '#') {
          // Encoding waits for the end of the query, when the buffer holds all of it. query_ was
          // set to an empty string by the state that saw "?", so the dereference is valid. Special
          // schemes also encode the apostrophe.
          percent_encode_append(*url_.query_, buffer_,
                                special() ? EncodeSet::special_query : EncodeSet::query);
          buffer_.clear();
          if (ch == '#') {
            url_.fragment_ = std::string();
            state_ = State::fragment;
          }
        } else {
          // The whole run up to the fragment, at once.
          const std::string_view rest = from_pointer();
          const std::size_t run = std::min(rest.find('#'), rest.size());
          buffer_.append(rest.substr(0, run));
          pointer_ += static_cast<std::ptrdiff_t>(run) - 1;
        }
        break;

      case State::fragment:
        if (ch != -1) {
          const std::string_view rest = from_pointer();
          // Takes all the remaining input, further "#" signs included, which the fragment set
          // leaves unencoded.
          percent_encode_append(*url_.fragment_, rest, EncodeSet::fragment);
          pointer_ += static_cast<std::ptrdiff_t>(rest.size()) - 1;
        }
        break;
    }
    // Tested after the switch so that the state active at the end of input gets one pass with ch
    // == -1 to store its component. The signed comparison matters because pointer_ can be -1 here.
    if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
  }
  // Moves the result out, so a Parser is good for one run only.
  return std::move(url_);
}

Result<Url> parse(std::string_view input, const Url* base) {
  std::string text = text::to_well_formed_utf8(input);
  // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_c0_control_or_space(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && is_c0_control_or_space(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string cleaned;
  cleaned.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (!is_tab_or_newline(text[i])) cleaned += text[i];
  }
  auto url = Parser(std::move(cleaned), base).run();
  if (!url) return Error("Invalid URL");
  return std::move(*url);
}

// A base that fails to parse fails the whole call with its own error. The parsed base is a local
// that lives until the inner parse returns, and the result copies what it needs from it.
Result<Url> parse(std::string_view input, std::string_view base) {
  auto base_url = parse(base);
  if (!base_url) return std::move(base_url).error();
  return parse(input, &base_url.value());
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

std::string Url::serialize(bool exclude_fragment) const {
  std::string out = scheme_;
  out += ':';
  if (host_) {
    out += "//";
    if (has_credentials()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += '@';
    }
    out += host_->serialize();
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  }
  // Without a host, a path whose first segment is empty would print as "//x" and be read back as
  // an authority. Segments "" and "x" under "foo" are written "foo:/.//x", and parsing that drops
  // the dot segment again.
  if (!host_ && !opaque_path_ && path_.size() > 1 && path_[0].empty()) out += "/.";
  out += pathname();
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (!exclude_fragment && fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

std::string Url::host() const {
  if (!host_) return std::string();
  std::string out = host_->serialize();
  if (port_) {
    out += ':';
    out += std::to_string(*port_);
  }
  return out;
}

std::string Url::hostname() const { return host_ ? host_->serialize() : std::string(); }

std::string Url::port() const { return port_ ? std::to_string(*port_) : std::string(); }

// An opaque path is returned as stored. Otherwise each segment gets a leading slash: "a" and ""
// give "/a/", and no segments give an empty string.
std::string Url::pathname() const {
  if (opaque_path_) return path_.empty() ? std::string() : path_[0];
  std::string out;
  for (const auto& segment : path_) {
    out += '/';
    out += segment;
  }
  return out;
}

// A present but empty query gives "" here, though serialize still writes its "?". The hash getter
// treats an empty fragment the same way.
std::string Url::search() const {
  if (!query_ || query_->empty()) return std::string();
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return std::string();
  return "#" + *fragment_;
}

Origin Url::origin() const {
  Origin origin;
  if (scheme_ == "blob") {
    auto inner = parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return origin;
  }
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
      scheme_ == "wss") {
    origin.opaque = false;
    origin.scheme = scheme_;
    origin.host = host_.value_or(Host{});
    // Unset for a default port, so origins written with and without it serialize the same. Schemes
    // outside this list, "file" among them, leave the origin as it was default-constructed.
    origin.port = port_;
  }
  return origin;
}

std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string out = scheme;
  out += "://";
  out += host.serialize();
  if (port) {
    out += ':';
    out += std::to_string(*port);
  }
  return out;
}

std::string form_urlencode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Must come before the encode call, since the form set contains the space and would give
    // "%20". A literal "+" is in the set too and becomes "%2B", which keeps the two apart.
    if (c == ' ') {
      out += '+';
    } else {
      percent_encode_append(out, std::string_view(&c, 1), EncodeSet::form_urlencoded);
    }
  }
  return out;
}

std::string form_urlencoded_serialize(
    const std::vector<std::pair<std::string, std::string>>& tuples) {
  std::string out;
  for (const auto& [name, value] : tuples) {
    // Each tuple writes at least "=", so out is empty only before the first one. The pairs ("a",
    // "b c") and ("d", "") give "a=b+c&d=".
    if (!out.empty()) out += '&';
    out += form_urlencode(text::to_well_formed_utf8(name));
    out += '=';
    out += form_urlencode(text::to_well_formed_utf8(value));
  }
  return out;
}

}  // namespace zelo::url
