// Domain to ASCII one label at a time: the same answers as ICU's conversion
// of the whole name, and work that stays in proportion to the domain (each
// label converted once, never the rest of the name again).

#include "url/idna.h"

#include <gtest/gtest.h>
#include <unicode/uidna.h>

#include <cstdint>
#include <optional>
#include <string>

#include "url/url.h"

namespace zelo::url {
namespace {

std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// ICU's whole-name conversion with the options the URL Standard asks for:
// the reference, on domains short enough for its cost not to matter.
std::optional<std::string> whole_name_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                    UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const int32_t length =
      uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                             static_cast<int32_t>(out.size()), &info, &status);
  uidna_close(idna);
  const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                           UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                           UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

TEST(LabelByLabel, AnswersAsTheWholeNameConversionDoes) {
  const char* const domains[] = {
      "b\xC3\xBC" "cher.de", "B\xC3\x9C" "CHER.DE", "\xC3\x9F.de", "stra\xC3\x9F" "e.de",
      "\xEF\xAC\x80.com", "a\xE2\x80\x8D" "b.com", "\xE2\x98\x83.net", "\xF0\x9F\x92\xA9.la",
      // full-width letters and full stops; the ideographic full stops
      "\xEF\xBD\x85\xEF\xBD\x98.com", "a\xE3\x80\x82" "b\xEF\xBC\x8E" "c\xEF\xBD\xA1" "d\xC3\xA9",
      // a code point that maps to text with a dot, and one that is disallowed
      "\xE2\x92\x88" "a\xC3\xA9", "\xE2\x80\xA4.com\xC3\xA9", "a\xEF\xBF\xBD.com",
      // soft hyphen, combining marks, joiners
      "\xC2\xAD.com\xC3\xA9", "a\xCC\x81.com", "\xCC\x81" "a.com", "a\xE0\xA5\x8D\xE2\x80\x8C" "b.com",
      "\xE2\x80\x8C.com",
      // right-to-left labels, alone and beside others (the Bidi Rule looks across labels)
      "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9.com", "a\xD8\xA7.com",
      "a.\xD9\xA0\xD9\xA1", "\xD9\xA0.a", "1.\xD7\x90", "\xD7\x90.1", "\xD7\x90.a1", "\xD7\x90.a-",
      "\xD7\x90.a\xCC\x81", "\xD7\x90\xD7\x91.\xD7\x92", "\xC3\xA0.\xD7\x90", "\xD7\x90.xn--zca",
      "xn--zca.\xD7\x90", "\xD7\x90" "1\xD9\xA0.x",
      // punycode labels beside non-ASCII ones, valid and not
      "xn--zca.\xC3\x9F", "xn--a.\xC3\x9F", "xn--abc-.\xC3\xA9", "XN--ZCA.\xC3\xA9", "xn--.\xC3\xA9",
      "xn--1ug.\xC3\xA9", "xn--tesla.\xC3\xA9",
      // empty labels and hyphens, which the URL Standard lets through
      "\xC3\xA9..x.", ".\xC3\xA9", "-\xC3\xA9-.x", "ab--\xC3\xA9", "\xC3\xA9\xE3\x80\x82",
  };
  for (const char* domain : domains) {
    SCOPED_TRACE(domain);
    EXPECT_EQ(unicode_domain_to_ascii(domain), whole_name_to_ascii(domain));
  }
}

// Counts what reaches the label converter.
struct CountingConverter {
  std::size_t calls = 0;
  std::size_t code_units = 0;

  LabelConverter converter() {
    return [this](std::u16string_view label) {
      ++calls;
      code_units += label.size();
      return convert_label_with_icu(label);
    };
  }
};

TEST(LabelByLabel, LongDomainsConvertEachLabelOnce) {
  constexpr std::size_t kCount = 200'000;
  struct Case {
    const char* shape;
    std::string domain;
    std::size_t calls;       // labels that need conversion
    std::size_t code_units;  // all of them together
    std::size_t ascii_size;
  };
  const Case cases[] = {
      {"many non-ASCII labels", repeat("\xC3\xA9.", kCount) + "x", kCount, kCount, 8 * kCount + 1},
      {"a run of dots", "\xC3\xA9" + repeat(".", kCount), 1, 1, 7 + kCount},
      {"a run of ideographic full stops", "\xC3\xA9" + repeat("\xE3\x80\x82", kCount), 1, 1,
       7 + kCount},
      {"punycode labels beside one non-ASCII label", repeat("xn--9ca.", kCount) + "\xC3\xA9",
       kCount + 1, 7 * kCount + 1, 8 * kCount + 7},
      {"one long non-ASCII label", repeat("\xC3\xA9", kCount), 1, kCount, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    CountingConverter counting;
    const auto ascii = unicode_domain_to_ascii(c.domain, counting.converter());
    EXPECT_EQ(counting.calls, c.calls);
    EXPECT_EQ(counting.code_units, c.code_units);
    if (c.ascii_size == 0) {
      // Punycode can only carry so much: the label is refused, but after one conversion.
      EXPECT_FALSE(ascii.has_value());
    } else {
      ASSERT_TRUE(ascii.has_value());
      EXPECT_EQ(ascii->size(), c.ascii_size);
    }
  }
}

TEST(LabelByLabel, TheUrlParserTakesTheLongShapes) {
  constexpr std::size_t kCount = 100'000;
  const auto labels = parse("http://" + repeat("\xC3\xA9.", kCount) + "x/");
  ASSERT_TRUE(labels.ok());
  EXPECT_EQ(labels->hostname(), repeat("xn--9ca.", kCount) + "x");
  const auto dots = parse("http://" + repeat(".", kCount) + "x/");
  ASSERT_TRUE(dots.ok());
  EXPECT_EQ(dots->hostname(), repeat(".", kCount) + "x");
  const auto slashes = parse("http://x" + repeat("/", kCount));
  ASSERT_TRUE(slashes.ok());
  EXPECT_EQ(slashes->pathname(), repeat("/", kCount));
  const auto backslashes = parse("http://x" + repeat("\\", kCount) + "y");
  ASSERT_TRUE(backslashes.ok());
  EXPECT_EQ(backslashes->pathname(), repeat("/", kCount) + "y");
}

}  // namespace
}  // namespace zelo::url
