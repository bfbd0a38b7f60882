/*
 * Pins which names normalize_site_domain accepts and how it spells them: surrounding whitespace
 * and trailing dots are removed, letters become lower case, and refused input gets one fixed
 * message.
 */
#include "browser_state/filtering/site_domain.h"

#include <gtest/gtest.h>

namespace zelo::filtering {
namespace {

TEST(NormalizeSiteDomain, AcceptsAndNormalises) {
  const std::string label63(63, 'a');
  // Four labels of 63, three dots and ".com" make 259 characters, so 63 limits each label while
  // this total is still accepted.
  const std::string long_name = label63 + "." + label63 + "." + label63 + "." + label63 + ".com";
  const std::pair<std::string, std::string> cases[] = {
      {" EXAMPLE.Com..\t", "example.com"},
      {"\xE3\x80\x80news.example\xC2\xA0", "news.example"},
      {"localhost", "localhost"},
      {"192.168.0.1", "192.168.0.1"},
      {"xn--bcher-kva.de.", "xn--bcher-kva.de"},
      {"a--b.c-d.io", "a--b.c-d.io"},
      {label63 + ".io", label63 + ".io"},
      {long_name, long_name},
  };
  for (const auto& [input, expected] : cases) {
    const Result<std::string> domain = normalize_site_domain(input);
    ASSERT_TRUE(domain.ok()) << input;
    EXPECT_EQ(*domain, expected) << input;
  }
}

TEST(NormalizeSiteDomain, RefusesEverythingElseWithOneSentence) {
  const std::string label64(64, 'a');
  // "example ." fails because whitespace is trimmed before the trailing dot is removed, which
  // leaves a space at the end. The length 6 keeps the NUL inside the string.
  const std::string cases[] = {
      "", " \t ", ".", "...", ".example.com", "a..b", "example .", "exa mple.com",
      label64 + ".io", "-a.io", "a-.io", "b\xC3\xBC" "cher.de", "\xEF\xBD\x81.io",
      "a\xE3\x80\x82io", "a_b.io", "*.a.io", "a.io:80", "a.io/", "user@a.io", "https://a.io",
      std::string("a\0b.io", 6), "\xFF.io",
  };
  for (const std::string& input : cases) {
    const Result<std::string> domain = normalize_site_domain(input);
    ASSERT_FALSE(domain.ok()) << input;
    EXPECT_EQ(domain.message(), "Enter a valid ASCII site domain");
  }
}

}  // namespace
}  // namespace zelo::filtering
