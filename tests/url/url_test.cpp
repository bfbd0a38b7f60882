// What the differential test cannot see: the record behind the getters,
// the form-urlencoded serialiser, and inputs no JavaScript string can hold.

#include "url/url.h"

#include <gtest/gtest.h>

namespace zelo::url {
namespace {

TEST(UrlRecord, HostsKeepTheirKind) {
  struct Expect {
    const char* input;
    Host::Kind kind;
    const char* hostname;
  };
  // In the first row 0x7f is 127 and the last part, 1, fills the remaining three bytes. The third
  // literal is split because "\x9C" followed directly by "c" would be read as one longer hex
  // escape. The opaque host keeps its case and its %41 undecoded.
  for (const auto& e : {Expect{"http://0x7f.1/", Host::Kind::ipv4, "127.0.0.1"},
                        Expect{"http://[0:0::1]/", Host::Kind::ipv6, "[::1]"},
                        Expect{"http://B\xC3\x9C" "cher.de/", Host::Kind::domain, "xn--bcher-kva.de"},
                        Expect{"foo://H%41st/", Host::Kind::opaque, "H%41st"},
                        Expect{"foo:///x", Host::Kind::empty, ""},
                        Expect{"file://localhost/x", Host::Kind::empty, ""}}) {
    const auto url = parse(e.input);
    ASSERT_TRUE(url.ok()) << e.input;
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(url->host_record().has_value()) << e.input;
    EXPECT_EQ(url->host_record()->kind, e.kind) << e.input;
    EXPECT_EQ(url->hostname(), e.hostname) << e.input;
  }
  EXPECT_FALSE(parse("mailto:x@y")->host_record().has_value());
}

TEST(UrlRecord, OriginIsATupleForWebSchemesAndOpaqueOtherwise) {
  const Origin origin = parse("https://a.test:8443/x")->origin();
  EXPECT_FALSE(origin.opaque);
  EXPECT_EQ(origin.scheme, "https");
  EXPECT_EQ(origin.host.serialize(), "a.test");
  EXPECT_EQ(origin.port, 8443);
  EXPECT_EQ(origin.serialize(), "https://a.test:8443");
  // A blob URL takes its origin from the URL in its path, so one that wraps a file URL is opaque
  // as well.
  EXPECT_EQ(parse("blob:https://a.test/uuid")->origin().serialize(), "https://a.test");
  EXPECT_TRUE(parse("file:///x")->origin().opaque);
  EXPECT_TRUE(parse("blob:file:///x")->origin().opaque);
  EXPECT_EQ(parse("data:,x")->origin().serialize(), "null");
}

TEST(UrlRecord, RelativeReferencesResolveAgainstAParsedBase) {
  const auto base = parse("http://a.test/b/c/d;p?q");
  ASSERT_TRUE(base.ok());
  // Against /b/c/d;p the last segment is dropped and ".." removes c, leaving /b/g. "?y" keeps the
  // whole path and replaces the query; "//g" keeps only the scheme.
  EXPECT_EQ(parse("../g", &base.value())->href(), "http://a.test/b/g");
  EXPECT_EQ(parse("?y", &base.value())->href(), "http://a.test/b/c/d;p?y");
  EXPECT_EQ(parse("//g", &base.value())->href(), "http://g/");
  // This overload takes the base as text, and a base that does not parse fails the whole call.
  EXPECT_FALSE(parse("x", "not a url").ok());
  EXPECT_EQ(parse("x", "not a url").message(), "Invalid URL");
}

TEST(UrlRecord, IllFormedUtf8ReadsAsReplacementCharacters) {
  // A JavaScript string cannot carry these bytes; a C++ caller can.
  EXPECT_EQ(parse("http://a.test/\xFF\xC3")->pathname(), "/%EF%BF%BD%EF%BF%BD");
  // ED cannot be followed by A0 in UTF-8, as that would encode a surrogate, so each of the three
  // bytes gives its own U+FFFD.
  EXPECT_EQ(parse("http://a.test/?\xED\xA0\x80")->search(), "?%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_FALSE(parse("http://a\xFF.test/").ok());
}

TEST(FormUrlencoded, EncodesEveryByteButTheUnreservedFew) {
  EXPECT_EQ(form_urlencode("aZ09*-._ ~!'()+&=%/\xC2\xA0"),
            "aZ09*-._+%7E%21%27%28%29%2B%26%3D%25%2F%C2%A0");
  // A space becomes "+", so a real plus has to be %2B. The pair of empty strings still writes its
  // "=", which is why the result ends in "&=".
  EXPECT_EQ(form_urlencoded_serialize({{"q", "red fox"}, {"a&b", "1=2"}, {"", ""}}),
            "q=red+fox&a%26b=1%3D2&=");
  EXPECT_EQ(form_urlencoded_serialize({}), "");
}

}  // namespace
}  // namespace zelo::url
