#include "url/address.h"

#include <gtest/gtest.h>

#include <string>

namespace zelo::url {
namespace {

constexpr const char* kEnterAddress = "Enter a web address or search term";
constexpr const char* kEnterValid = "Enter a valid web address or search term";
constexpr const char* kOnlyHttp = "Only HTTP(S) URLs without embedded credentials are allowed";

std::string search(const std::string& query) {
  return "https://" + std::string(kWebSearchHost) + "/search?q=" + query;
}

struct Case {
  std::string input;
  std::string expected;  // the URL, or the error sentence
  bool ok;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }

// The case's URL when it expects one, else its error sentence.
void expect_url_or_sentence(const Result<Url>& result, const Case& c) {
  if (c.ok) {
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result->href(), c.expected);
  } else {
    ASSERT_FALSE(result.ok()) << result->href();
    EXPECT_EQ(result.message(), c.expected);
  }
}

class NormalizeAddress : public testing::TestWithParam<Case> {};

TEST_P(NormalizeAddress, GivesTheUrlOrTheSentence) {
  expect_url_or_sentence(normalize_address(GetParam().input), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NormalizeAddress,
    testing::Values(
        // Nothing but whitespace, Unicode whitespace included.
        Case{"", kEnterAddress, false}, Case{"   ", kEnterAddress, false},
        Case{"\t\n\u3000\u00a0\u2028", kEnterAddress, false},
        // Bare hosts gain https and the path "/"; local ones gain http.
        Case{"  shop.test  ", "https://shop.test/", true},
        Case{"\u00a0shop.test\u205f", "https://shop.test/", true},
        Case{"Shop.Test/Path?q=1#top", "https://shop.test/Path?q=1#top", true},
        Case{"localhost", "http://localhost/", true},
        Case{"localhost:3000", "http://localhost:3000/", true},
        Case{"127.0.0.1:8080/x", "http://127.0.0.1:8080/x", true},
        Case{"[::1]:5173", "http://[::1]:5173/", true},
        Case{"localhost.shop.test", "http://localhost.shop.test/", true},
        Case{"bücher.de", "https://xn--bcher-kva.de/", true},
        // An explicit (lower-case) http or https prefix is kept as it is.
        Case{"https://shop.test", "https://shop.test/", true},
        Case{"http://shop.test/a?b#c", "http://shop.test/a?b#c", true},
        Case{"http://shop.test/a b", "http://shop.test/a%20b", true},
        Case{"HTTP://shop.test", "https://http//shop.test", true},
        // A URL prefix that does not parse is not turned into a search.
        Case{"http://shop test/", kEnterValid, false},
        Case{"https://", kEnterValid, false},
        Case{"http://[::1/", kEnterValid, false},
        Case{"shop.test:99999", kEnterValid, false},
        // Whitespace inside makes it a search, form-urlencoded.
        Case{"shop.test/a b", search("shop.test%2Fa+b"), true},
        Case{"what is new", search("what+is+new"), true},
        Case{"a\tb", search("a%09b"), true}, Case{"a\nb", search("a%0Ab"), true},
        Case{"red\u00a0fox", search("red%C2%A0fox"), true},
        Case{"localhost 3000", search("localhost+3000"), true},
        Case{"http: //x", search("http%3A+%2F%2Fx"), true},
        // Single words are searches; with a colon they are refused.
        Case{"weather", search("weather"), true}, Case{"1+1", search("1%2B1"), true},
        Case{"\u00fcber *-._~!'()", search("%C3%BCber+*-._%7E%21%27%28%29"), true},
        Case{"about:blank", kOnlyHttp, false}, Case{"mailto:someone", kOnlyHttp, false},
        Case{"javascript:void(0)", kOnlyHttp, false}, Case{"file:C:/x", kOnlyHttp, false},
        Case{"shop:8080", kOnlyHttp, false},
        // A dotted text with a colon becomes https and must parse as such.
        Case{"javascript:alert(document.cookie)", kEnterValid, false},
        Case{"file:///etc/hosts.txt", "https://file///etc/hosts.txt", true},
        // Credentials are refused wherever they come from.
        Case{"user@shop.test", kOnlyHttp, false},
        Case{"https://user:pass@shop.test/", kOnlyHttp, false},
        Case{"http://:pass@shop.test/", kOnlyHttp, false},
        Case{"http://@shop.test/", "http://shop.test/", true},
        Case{"localhost@evil.test", kOnlyHttp, false}));

TEST(NormalizeAddress, IllFormedUtf8IsNeverWhitespace) {
  // An overlong encoding of a space is not a space: the text stays one word.
  const auto result = normalize_address("a\xE0\x80\xA0" "b");
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result->href(), search("a%E0%80%A0b"));
}

class CheckExternalLinkUrl : public testing::TestWithParam<Case> {};

TEST_P(CheckExternalLinkUrl, AcceptsOnlyCompleteHttpUrls) {
  expect_url_or_sentence(check_external_link_url(GetParam().input), GetParam());
}

constexpr const char* kOpenPage = "Open a web page first";
constexpr const char* kOnlyPages =
    "Only HTTP(S) pages without embedded credentials can be opened in another browser";

INSTANTIATE_TEST_SUITE_P(
    Links, CheckExternalLinkUrl,
    testing::Values(Case{"", kOpenPage, false}, Case{"shop.test", kOpenPage, false},
                    Case{"weather", kOpenPage, false},
                    Case{"about:blank", kOnlyPages, false},
                    Case{"file:///tmp/x", kOnlyPages, false},
                    Case{"ftp://shop.test/", kOnlyPages, false},
                    Case{"https://u@shop.test/", kOnlyPages, false},
                    Case{"http://u:p@shop.test/", kOnlyPages, false},
                    Case{"HTTPS://Shop.Test", "https://shop.test/", true},
                    Case{"  http://shop.test/a b  ", "http://shop.test/a%20b", true}));

TEST(WithoutCredentials, DropsUserNameAndPasswordAndKeepsEverythingElse) {
  struct Stored {
    std::string input;
    std::string expected;
  };
  const Stored cases[] = {
      {"https://user:secret@shop.test:8443/a?b=1#c", "https://shop.test:8443/a?b=1#c"},
      {"http://user@shop.test/", "http://shop.test/"},
      {"http://:secret@shop.test/", "http://shop.test/"},
      {"ftp://user:secret@files.test/x", "ftp://files.test/x"},
      // Without credentials the engine's text is kept byte for byte.
      {"https://shop.test/a%20b?q=@", "https://shop.test/a%20b?q=@"},
      {"HTTPS://Shop.Test", "HTTPS://Shop.Test"},
      {"about:blank", "about:blank"},
      {"", ""},
      {"not a url", "not a url"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_credentials(c.input), c.expected) << c.input;
}

TEST(BeforeQuery, KeepsWhatTheSchemeHostPortAndPathAreReadFrom) {
  struct Case {
    std::string input;
    std::string prefix;
  };
  const Case cases[] = {
      {"https://shop.test:8443/a/b?q=1#top", "https://shop.test:8443/a/b"},
      {"https://shop.test/#a?b", "https://shop.test/"},
      {"http://a?b@c/", "http://a"},
      {"zelo://app/index.html?page=x", "zelo://app/index.html"},
      {"https://shop.test/path", "https://shop.test/path"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(before_query(c.input), c.prefix) << c.input;
    // Parsed, the prefix has the whole URL's origin and path.
    auto whole = parse(c.input);
    auto prefix = parse(before_query(c.input));
    ASSERT_EQ(whole.ok(), prefix.ok()) << c.input;
    if (!whole) continue;
    EXPECT_EQ(prefix->origin().serialize(), whole->origin().serialize()) << c.input;
    EXPECT_EQ(prefix->pathname(), whole->pathname()) << c.input;
  }
}

}  // namespace
}  // namespace zelo::url
