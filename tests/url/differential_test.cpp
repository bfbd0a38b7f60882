// Compares our URL parser with Node's URL, the reference implementation on
// this machine, over the web-platform-tests URL data and a generated corpus
// (tests/url/node_oracle.js prints Node's answers). Node 20 predates three
// later rules of the URL Standard, which the data follows and so do we;
// where Node differs only by one of them, the test says so and goes on.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "url/url.h"
#include "url_test_data.h"

namespace zelo::url {
namespace {

std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

bool have_node() { return std::system("node --version >/dev/null 2>&1") == 0; }

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Cases where Node 20's URL does not do what the URL Standard says; our
// parser follows the standard there. href null means the parse fails.
struct NodeDeviation {
  const char* input;
  const char* base;
  const char* href;
};
constexpr NodeDeviation kNodeDeviations[] = {
    // A final ".." segment leaves an empty segment behind ("/"), also when
    // the path was already empty; Node leaves the path empty.
    {"foo://host.test/..", nullptr, "foo://host.test/"},
    {"sc:/..", nullptr, "sc:/"},
    {"sc://a/..", nullptr, "sc://a/"},
    {"..", "foo:///p", "foo:///"},
    {"wh:/..", nullptr, "wh:/"},
    // Dot segments after a segment that begins with "." are still removed;
    // Node keeps them.
    {"http://h/x/.t/.", nullptr, "http://h/x/.t/"},
    {"sc:/x/.t/./y", nullptr, "sc:/x/.t/y"},
    {"http://h/x/.t/..", nullptr, "http://h/x/"},
    // An empty reference or a fragment keeps the base's query even when it
    // is empty; Node drops an empty query.
    {"", "http://a/?", "http://a/?"},
    {"#f", "http://a/?", "http://a/?#f"},
    {"", "sc://h/?", "sc://h/?"},
    {"#f", "sc://h/?", "sc://h/?#f"},
    // UTS #46 with CheckBidi (RFC 5893): a label that starts left-to-right
    // may not hold an Arabic letter, and in a domain with right-to-left
    // characters every label must begin with a letter (not a digit). Node
    // skips these checks.
    {"http://a\xD8\xA7.com/", nullptr, nullptr},
    {"http://a.\xD9\xA0\xD9\xA1/", nullptr, nullptr},
    {"http://\xD9\xA0.a/", nullptr, nullptr},
    {"http://1.\xD7\x90/", nullptr, nullptr},
};

// In the no-scheme state, a base with an opaque path (sc:x, about:blank,
// data:,x) only admits input that begins with "#"; anything else fails. Node
// accepts any such input that contains a "#".
bool node_resolves_against_opaque_base(const std::string& input, const std::string& base) {
  const auto base_url = parse(base);
  if (!base_url.ok() || !base_url->has_opaque_path()) return false;
  std::string cleaned;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  const auto first = cleaned.find_first_not_of(std::string("\0", 1) +
                                               "\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E"
                                               "\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A"
                                               "\x1B\x1C\x1D\x1E\x1F ");
  if (first == std::string::npos || cleaned[first] == '#') return false;
  // A scheme of its own makes the base irrelevant.
  std::size_t end = first;
  while (end < cleaned.size() && (std::isalnum(static_cast<unsigned char>(cleaned[end])) ||
                                  cleaned[end] == '+' || cleaned[end] == '-' || cleaned[end] == '.')) {
    ++end;
  }
  const bool has_scheme = end > first && std::isalpha(static_cast<unsigned char>(cleaned[first])) &&
                          end < cleaned.size() && cleaned[end] == ':';
  return !has_scheme && cleaned.find('#') != std::string::npos;
}

const NodeDeviation* find_deviation(const std::string& input, const std::string* base) {
  for (const auto& deviation : kNodeDeviations) {
    if (input != deviation.input) continue;
    if ((base == nullptr) != (deviation.base == nullptr)) continue;
    if (base != nullptr && *base != deviation.base) continue;
    return &deviation;
  }
  return nullptr;
}

constexpr std::array<const char*, 11> kFields = {"href",     "origin", "protocol", "username",
                                                 "password", "host",   "hostname", "port",
                                                 "pathname", "search", "hash"};
enum Field { kHref, kOrigin, kProtocol, kUsername, kPassword, kHost, kHostname, kPort, kPathname,
             kSearch, kHash };

std::vector<std::string> our_fields(const Url& url) {
  return {url.href(),     url.origin().serialize(), url.protocol(), url.username(),
          url.password(), url.host(),               url.hostname(), url.port(),
          url.pathname(), url.search(),             url.hash()};
}

// The rules of the URL Standard that came after Node 20's URL.
enum class NewerRule {
  none,
  caret_in_path,
  space_ending_opaque_path,
  ascii_punycode_label,
  newer_idna_mapping,
};

const char* describe(NewerRule rule) {
  switch (rule) {
    case NewerRule::caret_in_path: return "\"^\" in a path is percent-encoded";
    case NewerRule::space_ending_opaque_path:
      return "a space before \"?\" or \"#\" at the end of an opaque path becomes \"%20\"";
    case NewerRule::ascii_punycode_label:
      return "an ASCII host with a label beginning \"xn--\" is only lower-cased";
    case NewerRule::newer_idna_mapping:
      return "hosts map through the IDNA table of Unicode 15.1 and later (U+1E9E to U+00DF, "
             "the Hangul fillers ignored)";
    case NewerRule::none: break;
  }
  return "";
}

// Node's fields with its pathname as a newer rule writes it. The href holds
// the pathname right before the query and the fragment, which the rules
// leave as they are (so ours tells their length, an empty "?" included).
std::optional<std::vector<std::string>> with_pathname(std::vector<std::string> node,
                                                      const Url& ours, std::string pathname) {
  const std::size_t suffix = (ours.query() ? 1 + ours.query()->size() : 0) +
                             (ours.fragment() ? 1 + ours.fragment()->size() : 0);
  std::string& href = node[kHref];
  const std::string& old = node[kPathname];
  if (href.size() < old.size() + suffix) return std::nullopt;
  const std::size_t at = href.size() - suffix - old.size();
  if (href.compare(at, old.size(), old) != 0) return std::nullopt;
  href.replace(at, old.size(), pathname);
  node[kPathname] = std::move(pathname);
  return node;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool has_punycode_label(std::string_view host) {
  for (std::size_t start = 0;;) {
    if (host.substr(start).starts_with("xn--")) return true;
    const std::size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) return false;
    start = dot + 1;
  }
}

// Code points of the corpus whose IDNA mapping changed after Node 20's table.
bool has_newly_mapped_code_point(std::string_view input) {
  for (std::string_view utf8 : {"\xE1\xBA\x9E", "\xE3\x85\xA4", "\xE1\x85\x9F"}) {
    if (input.find(utf8) != std::string_view::npos) return true;
  }
  return false;
}

// The newer rule that explains why Node answers `node` (none: it fails)
// where we answer `ours`, if one does.
NewerRule newer_rule_explaining(std::string_view input,
                                const std::optional<std::vector<std::string>>& node,
                                const Result<Url>& ours) {
  if (!ours.ok()) return NewerRule::none;
  if (has_newly_mapped_code_point(input)) return NewerRule::newer_idna_mapping;
  if (!node) {
    return has_punycode_label(ours->hostname()) ? NewerRule::ascii_punycode_label
                                                : NewerRule::none;
  }
  const std::vector<std::string> mine = our_fields(*ours);
  if (*node == mine) return NewerRule::none;
  const std::string& path = (*node)[kPathname];
  if (!ours->has_opaque_path() && path.find('^') != std::string::npos &&
      with_pathname(*node, *ours, replace_all(path, "^", "%5E")) == mine) {
    return NewerRule::caret_in_path;
  }
  if (ours->has_opaque_path() && path.ends_with(' ') &&
      with_pathname(*node, *ours, path.substr(0, path.size() - 1) + "%20") == mine) {
    return NewerRule::space_ending_opaque_path;
  }
  return NewerRule::none;
}

TEST(UrlDifferential, AgreesWithNodeOnTestDataAndCorpus) {
  if (!have_node()) GTEST_SKIP() << "node is not installed; the URL differential test needs it";
  const std::string data = (url_test_data_directory() / "urltestdata.json").string();
  ASSERT_TRUE(std::filesystem::exists(data)) << data;
  const auto script = std::filesystem::path(__FILE__).parent_path() / "node_oracle.js";
  const std::string command = "node '" + script.string() + "' '" + data + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe) << command;

  int compared = 0;
  int from_data = 0;
  int mismatches = 0;
  int standard_over_node = 0;
  int opaque_base_cases = 0;
  std::map<NewerRule, int> newer_rule_cases;
  std::vector<std::string> node_deviations;
  std::ostringstream report;
  std::string line;
  std::array<char, 65536> chunk{};
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()) != nullptr) {
    line += chunk.data();
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    const std::vector<std::string> parts = split_tabs(line);
    line.clear();
    ASSERT_GE(parts.size(), 5u);
    const std::string input = from_hex(parts[1]);
    const bool has_base = parts[2] != "-";
    const std::string base = has_base ? from_hex(parts[2]) : std::string();
    ++compared;
    if (parts[0] == "data") ++from_data;
    if (parts[3] == "!") {
      node_deviations.push_back(quoted(input) + (has_base ? " against " + quoted(base) : ""));
    }

    const Result<Url> ours = has_base ? parse(input, base) : parse(input);
    const bool node_ok = parts[4] == "O";
    std::optional<std::vector<std::string>> node_fields;
    if (node_ok) {
      ASSERT_EQ(parts.size(), 5 + kFields.size());
      node_fields.emplace();
      for (std::size_t i = 0; i < kFields.size(); ++i) node_fields->push_back(from_hex(parts[5 + i]));
    }
    std::ostringstream problem;
    if (const NewerRule rule = newer_rule_explaining(input, node_fields, ours); rule != NewerRule::none) {
      if (++newer_rule_cases[rule] <= 3) {
        std::cout << "Node 20 predates the rule that " << describe(rule) << ": " << quoted(input)
                  << (has_base ? " against " + quoted(base) : "") << " gives "
                  << quoted(ours->href()) << "\n";
      }
    } else if (node_ok && has_base && node_resolves_against_opaque_base(input, base)) {
      if (++opaque_base_cases <= 5) {
        std::cout << "Node deviates from the standard, we follow the standard: " << quoted(input)
                  << " against " << quoted(base) << " gives failure\n";
      }
      if (ours.ok()) problem << "should fail, we parse it as " << quoted(ours->href());
    } else if (const auto* deviation = find_deviation(input, has_base ? &base : nullptr)) {
      ++standard_over_node;
      std::cout << "Node deviates from the standard, we follow the standard: " << quoted(input)
                << (has_base ? " against " + quoted(base) : "") << " gives "
                << (deviation->href ? quoted(deviation->href) : "failure") << "\n";
      if (deviation->href == nullptr && ours.ok()) {
        problem << "should fail, we parse it as " << quoted(ours->href());
      } else if (deviation->href != nullptr && (!ours.ok() || ours->href() != deviation->href)) {
        problem << "should be " << quoted(deviation->href) << ", ours "
                << (ours.ok() ? quoted(ours->href()) : "failure");
      }
    } else if (node_ok != ours.ok()) {
      problem << (node_ok ? "Node parses it, we fail" : "Node fails, we parse it as " +
                                                            quoted(ours->href()));
    } else if (node_ok) {
      const auto mine = our_fields(*ours);
      for (std::size_t i = 0; i < kFields.size(); ++i) {
        if ((*node_fields)[i] != mine[i]) {
          problem << kFields[i] << ": Node " << quoted((*node_fields)[i]) << ", ours "
                  << quoted(mine[i]) << "; ";
        }
      }
    }
    if (!problem.str().empty()) {
      if (++mismatches <= 60) {
        report << quoted(input) << (has_base ? " against " + quoted(base) : "") << ": "
               << problem.str() << "\n";
      }
    }
  }
  std::cout << "Compared " << compared << " cases with Node (" << from_data
            << " from the web-platform-tests data, " << compared - from_data
            << " generated)\n";
  std::cout << opaque_base_cases
            << " cases where Node resolves a reference against a base with an opaque path\n";
  for (const auto& [rule, count] : newer_rule_cases) {
    std::cout << count << " cases where Node 20 predates the rule that " << describe(rule) << "\n";
  }
  for (const auto& deviation : node_deviations) {
    std::cout << "Node differs from the data file's expectation: " << deviation << "\n";
  }
  EXPECT_GT(from_data, 800);
  EXPECT_EQ(standard_over_node, static_cast<int>(std::size(kNodeDeviations)))
      << "a listed deviation from Node no longer occurs in the corpus";
  EXPECT_EQ(mismatches, 0) << report.str();
}

}  // namespace
}  // namespace zelo::url
