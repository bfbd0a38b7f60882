#pragma once

// Percent-encoding and the UTF-8 helpers the URL parser builds on.

#include <string>
#include <string_view>

namespace zelo::url {

// The percent-encode sets, each a superset of the one before it (the query
// sets and the fragment set branch off the C0 control set).
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

// Whether a byte is in the set. Bytes 0x80 and above are in every set, so
// encoding byte by byte encodes each non-ASCII code point as its UTF-8 bytes.
bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends the bytes to out, each byte in the set as "%XX" (upper-case hex).
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set);

// Replaces each "%XX" (two hexadecimal digits) with its byte.
std::string percent_decode(std::string_view text);

}  // namespace zelo::url
