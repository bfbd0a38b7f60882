// Compares our URL parser with Node's URL, the reference implementation on
// this machine, over the web-platform-tests URL data and a generated corpus
// (tests/url/node_oracle.js prints Node's answers).

#include <glob.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "url/url.h"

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

std::string find_test_data() {
  glob_t found{};
  std::string path;
  if (glob("/usr/share/cargo/registry/url-*/tests/urltestdata.json", 0, nullptr, &found) == 0 &&
      found.gl_pathc > 0) {
    path = found.gl_pathv[found.gl_pathc - 1];
  }
  globfree(&found);
  return path;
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
    // UTS #46: a punycode label that decodes to ASCII only is an error.
    {"http://xn--abc-.com/", nullptr, nullptr},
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

std::vector<std::string> our_fields(const Url& url) {
  return {url.href(),     url.origin().serialize(), url.protocol(), url.username(),
          url.password(), url.host(),               url.hostname(), url.port(),
          url.pathname(), url.search(),             url.hash()};
}

TEST(UrlDifferential, AgreesWithNodeOnTestDataAndCorpus) {
  if (!have_node()) GTEST_SKIP() << "node is not installed; the URL differential test needs it";
  const std::string data = find_test_data();
  if (data.empty()) {
    GTEST_SKIP() << "urltestdata.json (package librust-url-dev) is not installed";
  }
  const auto script = std::filesystem::path(__FILE__).parent_path() / "node_oracle.js";
  const std::string command = "node '" + script.string() + "' '" + data + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe) << command;

  int compared = 0;
  int from_data = 0;
  int mismatches = 0;
  int standard_over_node = 0;
  int opaque_base_cases = 0;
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
    std::ostringstream problem;
    if (node_ok && has_base && node_resolves_against_opaque_base(input, base)) {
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
      ASSERT_EQ(parts.size(), 5 + kFields.size());
      const auto mine = our_fields(*ours);
      for (std::size_t i = 0; i < kFields.size(); ++i) {
        const std::string theirs = from_hex(parts[5 + i]);
        if (theirs != mine[i]) {
          problem << kFields[i] << ": Node " << quoted(theirs) << ", ours " << quoted(mine[i])
                  << "; ";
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
  for (const auto& deviation : node_deviations) {
    std::cout << "Node differs from the data file's expectation: " << deviation << "\n";
  }
  EXPECT_GT(from_data, 500);
  EXPECT_EQ(standard_over_node, static_cast<int>(std::size(kNodeDeviations)))
      << "a listed deviation from Node no longer occurs in the corpus";
  EXPECT_EQ(mismatches, 0) << report.str();
}

}  // namespace
}  // namespace zelo::url
