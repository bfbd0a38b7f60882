#include "url/idna.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <string>

namespace zelo::url {
namespace {

const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                             UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
    UIDNA* opened = uidna_openUTS46(options, &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return instance;
}

// The UTS #46 mapping step (the data ICU's own conversion maps with):
// case folding, compatibility forms, the ideographic full stops to ".", and
// disallowed code points to U+FFFD, which conversion then reports.
const UNormalizer2* uts46_mapping() {
  static const UNormalizer2* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* mapping = unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status);
    return U_SUCCESS(status) ? mapping : nullptr;
  }();
  return instance;
}

// The errors UTS #46 reports that the URL Standard's options switch off:
// CheckHyphens and VerifyDnsLength are false.
constexpr uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Runs an ICU function that writes UTF-16 into a buffer, growing the buffer
// once when ICU asks for more.
template <class Call>
std::optional<std::u16string> with_buffer(std::size_t guess, Call call) {
  std::u16string out(guess, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = call(out.data(), static_cast<int32_t>(out.size()), status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), u'\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

std::optional<std::u16string> to_utf16(std::string_view text) {
  return with_buffer(text.size() + 1, [&](char16_t* out, int32_t capacity, UErrorCode& status) {
    int32_t length = 0;
    u_strFromUTF8(out, capacity, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return length;
  });
}

// Where the current IDNA mapping table (Unicode 17) maps code points that
// ICU's data for Unicode 15 disallows or maps otherwise, among the code
// points both know. Applied before ICU's mapping, which then finds them
// valid. `to` 0: the range is ignored (mapped to nothing); otherwise the
// range maps one to one onto the code points starting at `to`.
struct NewerMapping {
  char32_t first;
  char32_t last;
  char32_t to;
};
constexpr NewerMapping kNewerMappings[] = {
    {0x04C0, 0x04C0, 0x04CF},    // Cyrillic palochka to its small letter
    {0x10A0, 0x10C5, 0x2D00},    // Georgian capital letters to Nuskhuri
    {0x115F, 0x1160, 0},         // Hangul fillers
    {0x17B4, 0x17B5, 0},         // Khmer inherent vowels
    {0x180E, 0x180E, 0},         // Mongolian vowel separator
    {0x1E9E, 0x1E9E, 0x00DF},    // capital sharp s to sharp s (ICU: "ss")
    {0x2061, 0x2063, 0},         // invisible operators
    {0x206A, 0x206F, 0},         // deprecated format characters
    {0x2132, 0x2132, 0x214E},    // turned capital F
    {0x2183, 0x2183, 0x2184},    // reversed one hundred
    {0x3164, 0x3164, 0},         // Hangul filler
    {0xFFA0, 0xFFA0, 0},         // half-width Hangul filler
    {0x1D173, 0x1D17A, 0},       // musical formatting characters
    {0x2F868, 0x2F868, 0x36FC},  // CJK compatibility ideographs
    {0x2F874, 0x2F874, 0x5F53},
    {0x2F91F, 0x2F91F, 0x243AB},
    {0x2F95F, 0x2F95F, 0x7AEE},
    {0x2F9BF, 0x2F9BF, 0x45D7},
};

std::u16string apply_newer_mappings(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c;
    U16_NEXT(text.data(), at, length, c);
    const NewerMapping* mapping = nullptr;
    for (const NewerMapping& entry : kNewerMappings) {
      if (static_cast<char32_t>(c) >= entry.first && static_cast<char32_t>(c) <= entry.last) {
        mapping = &entry;
        break;
      }
    }
    if (mapping == nullptr) {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    } else if (mapping->to != 0) {
      const auto mapped = static_cast<UChar32>(mapping->to + (static_cast<char32_t>(c) - mapping->first));
      if (U_IS_BMP(mapped)) {
        out += static_cast<char16_t>(mapped);
      } else {
        out += static_cast<char16_t>(U16_LEAD(mapped));
        out += static_cast<char16_t>(U16_TRAIL(mapped));
      }
    }
  }
  return out;
}

std::optional<std::u16string> map_domain(std::u16string_view domain) {
  const UNormalizer2* mapping = uts46_mapping();
  if (mapping == nullptr) return std::nullopt;
  const std::u16string updated = apply_newer_mappings(domain);
  return with_buffer(updated.size() + 16, [&](char16_t* out, int32_t capacity, UErrorCode& status) {
    return unorm2_normalize(mapping, updated.data(), static_cast<int32_t>(updated.size()), out,
                            capacity, &status);
  });
}

bool is_ascii(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool is_punycode_label(std::u16string_view label) {
  // Mapping has lower-cased it.
  return label.size() >= 4 && label.substr(0, 4) == u"xn--";
}

std::string narrow_ascii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += static_cast<char>(c);
  return out;
}

constexpr uint32_t bit(UCharDirection direction) { return U_MASK(direction); }

constexpr uint32_t kL = bit(U_LEFT_TO_RIGHT);
constexpr uint32_t kR = bit(U_RIGHT_TO_LEFT);
constexpr uint32_t kAL = bit(U_RIGHT_TO_LEFT_ARABIC);
constexpr uint32_t kEN = bit(U_EUROPEAN_NUMBER);
constexpr uint32_t kAN = bit(U_ARABIC_NUMBER);
constexpr uint32_t kNeutralsAllowed = bit(U_EUROPEAN_NUMBER_SEPARATOR) |
                                      bit(U_COMMON_NUMBER_SEPARATOR) |
                                      bit(U_EUROPEAN_NUMBER_TERMINATOR) |
                                      bit(U_OTHER_NEUTRAL) | bit(U_BOUNDARY_NEUTRAL) |
                                      bit(U_DIR_NON_SPACING_MARK);

// A label under the Bidi Rule (RFC 5893, section 2): whether it is a
// right-to-left label (it holds R, AL or AN), and whether it satisfies the
// rule's six conditions, which every label of a domain with a right-to-left
// label must.
struct BidiFacts {
  bool right_to_left = false;
  bool satisfies_rule = true;
};

BidiFacts bidi_facts(std::u16string_view label) {
  BidiFacts facts;
  if (label.empty()) return facts;
  const auto length = static_cast<int32_t>(label.size());
  int32_t at = 0;
  UChar32 c;
  U16_NEXT(label.data(), at, length, c);
  const uint32_t first = U_MASK(u_charDirection(c));
  // 1. The first character is L (a left-to-right label), R or AL.
  if ((first & (kL | kR | kAL)) == 0) facts.satisfies_rule = false;

  // The last character that is not a non-spacing mark.
  uint32_t last = first;
  for (int32_t end = length; end > at;) {
    U16_PREV(label.data(), at, end, c);
    const UCharDirection direction = u_charDirection(c);
    if (direction != U_DIR_NON_SPACING_MARK) {
      last = U_MASK(direction);
      break;
    }
  }
  uint32_t all = first | last;
  for (int32_t i = at; i < length;) {
    U16_NEXT(label.data(), i, length, c);
    all |= U_MASK(u_charDirection(c));
  }

  if ((first & kL) != 0) {
    // 5. Only L, EN and the allowed neutrals; 6. it ends with L or EN.
    if ((all & ~(kL | kEN | kNeutralsAllowed)) != 0) facts.satisfies_rule = false;
    if ((last & ~(kL | kEN)) != 0) facts.satisfies_rule = false;
  } else {
    // 2. Only R, AL, AN, EN and the allowed neutrals; 3. it ends with R, AL,
    // EN or AN; 4. not both EN and AN.
    if ((all & ~(kR | kAL | kAN | kEN | kNeutralsAllowed)) != 0) facts.satisfies_rule = false;
    if ((last & ~(kR | kAL | kEN | kAN)) != 0) facts.satisfies_rule = false;
    if ((all & (kEN | kAN)) == (kEN | kAN)) facts.satisfies_rule = false;
  }
  facts.right_to_left = (all & (kR | kAL | kAN)) != 0;
  return facts;
}

}  // namespace

std::optional<ConvertedLabel> convert_label_with_icu(std::u16string_view label) {
  const UIDNA* idna = uts46();
  if (idna == nullptr) return std::nullopt;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  // A punycode label stays as it is once it decodes to a valid label; its
  // decoded text is what the Bidi Rule needs.
  const bool punycode = is_punycode_label(label);
  auto converted =
      with_buffer(label.size() * 4 + 16, [&](char16_t* out, int32_t capacity, UErrorCode& status) {
        const auto size = static_cast<int32_t>(label.size());
        return punycode ? uidna_labelToUnicode(idna, label.data(), size, out, capacity, &info, &status)
                        : uidna_labelToASCII(idna, label.data(), size, out, capacity, &info, &status);
      });
  if (!converted || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
  if (punycode) return ConvertedLabel{narrow_ascii(label), std::move(*converted)};
  return ConvertedLabel{narrow_ascii(*converted), std::nullopt};
}

std::optional<std::string> unicode_domain_to_ascii(std::string_view domain,
                                                   const LabelConverter& convert) {
  const auto utf16 = to_utf16(domain);
  if (!utf16) return std::nullopt;
  const auto mapped = map_domain(*utf16);
  if (!mapped) return std::nullopt;

  std::string out;
  out.reserve(mapped->size() + 16);
  bool right_to_left_domain = false;
  bool every_label_satisfies_bidi_rule = true;
  const std::u16string_view text(*mapped);
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find(u'.', start);
    const std::u16string_view label =
        text.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start);
    if (!label.empty()) {
      BidiFacts facts;
      if (is_ascii(label) && !is_punycode_label(label)) {
        facts = bidi_facts(label);
        out += narrow_ascii(label);
      } else {
        auto converted = convert(label);
        if (!converted) return std::nullopt;
        facts = bidi_facts(converted->decoded ? std::u16string_view(*converted->decoded) : label);
        out += converted->ascii;
      }
      right_to_left_domain = right_to_left_domain || facts.right_to_left;
      every_label_satisfies_bidi_rule = every_label_satisfies_bidi_rule && facts.satisfies_rule;
    }
    if (dot == std::u16string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  // CheckBidi: in a domain with a right-to-left label, every label obeys the rule.
  if (right_to_left_domain && !every_label_satisfies_bidi_rule) return std::nullopt;
  return out;
}

}  // namespace zelo::url
