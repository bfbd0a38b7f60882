// Compares our URL parser with Node's URL, the reference implementation on
// this machine, over the web-platform-tests URL data and a generated corpus
// (tests/url/node_oracle.js prints Node's answers).

#include <glob.h>
#include <gtest/gtest.h>

#include <array>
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
    // In the no-scheme state, a base with an opaque path only admits input
    // that begins with "#"; Node accepts any input containing a "#".
    {"a#b?c", "sc:opaque?q", nullptr},
    {"a#b?c", "about:blank", nullptr},
    {"a#b?c", "blob:null/x", nullptr},
    {"a#b?c", "data:,x", nullptr},
    {"/\xC3\xA4?\xC3\xA4#\xC3\xA4", "sc:opaque?q", nullptr},
    {"/\xC3\xA4?\xC3\xA4#\xC3\xA4", "about:blank", nullptr},
    {"/\xC3\xA4?\xC3\xA4#\xC3\xA4", "blob:null/x", nullptr},
    {"/\xC3\xA4?\xC3\xA4#\xC3\xA4", "data:,x", nullptr},
    // A final ".." segment leaves an empty segment behind ("/"), also when
    // the path was already empty; Node leaves the path empty.
    {"foo://host.test/..", nullptr, "foo://host.test/"},
    {"sc:/..", nullptr, "sc:/"},
    {"sc://a/..", nullptr, "sc://a/"},
    {"..", "foo:///p", "foo:///"},
    // UTS #46 with CheckBidi: a label that starts left-to-right may not hold
    // an Arabic letter. Node skips the check.
    {"http://a\xD8\xA7.com/", nullptr, nullptr},
    // UTS #46: a punycode label that decodes to ASCII only is an error.
    {"http://xn--abc-.com/", nullptr, nullptr},
};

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
    if (const auto* deviation = find_deviation(input, has_base ? &base : nullptr)) {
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
