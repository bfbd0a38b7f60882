#pragma once

// UTS #46 ToASCII as the URL Standard's domain to ASCII asks for it
// (nontransitional, CheckBidi and CheckJoiners on; CheckHyphens,
// UseSTD3ASCIIRules and VerifyDnsLength off), for domains with non-ASCII
// text. The domain is mapped as a whole, then converted one label at a time,
// so the work grows with the length of the domain and not with its square
// (ICU's whole-name conversion rewrites the rest of the name after every
// label). Only the Bidi Rule looks across labels, and it is applied here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelo::url {

// One label after conversion: its ASCII form and, for a label that was
// already punycode ("xn--..."), the text it decodes to, which the Bidi Rule
// looks at instead of the label.
struct ConvertedLabel {
  std::string ascii;
  std::optional<std::u16string> decoded;
};

// Converts one mapped, non-empty label without a dot; none when UTS #46
// reports an error the URL Standard does not switch off.
using LabelConverter = std::function<std::optional<ConvertedLabel>(std::u16string_view label)>;

// The converter behind unicode_domain_to_ascii: ICU's label conversion.
std::optional<ConvertedLabel> convert_label_with_icu(std::u16string_view label);

// ToASCII of a well-formed UTF-8 domain. Labels that are ASCII after mapping
// and not punycode are taken as they are; every other label goes through
// `convert` once. None is failure.
std::optional<std::string> unicode_domain_to_ascii(
    std::string_view domain, const LabelConverter& convert = convert_label_with_icu);

}  // namespace zelo::url
