/*
 * Writes one rule as JSON text directly into the caller's string, without building a JSON value
 * first. Keys are fixed literals written as they are, while values go through the JSON string
 * writer. Members have a fixed order, so equal rules give equal text. The to_text() overloads
 * supply the names of the enumeration values.
 */
#include "content_rules/rule.h"

#include "json/writer.h"

namespace zelo::content_rules {
namespace {

// Sets the order in which resource types are written. A type missing from this array would be
// dropped from the output without an error, so a new enumerator must be added here as well as in
// to_text().
constexpr ContentBlockingResourceType kResourceTypes[] = {
    ContentBlockingResourceType::Document,    ContentBlockingResourceType::Image,
    ContentBlockingResourceType::StyleSheet,  ContentBlockingResourceType::Script,
    ContentBlockingResourceType::Font,        ContentBlockingResourceType::Raw,
    ContentBlockingResourceType::SvgDocument, ContentBlockingResourceType::Media,
    ContentBlockingResourceType::Popup,
};

// The key is not escaped, so it must contain no quote, backslash or control character.
void write_key(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\":";
}

void write_string(std::string& out, std::string_view text) { json::append_string(out, text); }

// Starts with a comma and so may only follow another member of the same object. An empty list is
// written as "[]".
void write_texts(std::string& out, const char* key, const std::vector<std::string>& texts) {
  out += ',';
  write_key(out, key);
  out += '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    write_string(out, texts[i]);
  }
  out += ']';
}

}  // namespace

// A plain block rule gives {"action":{"type":"block"},"trigger":{"url-filter":"..."}}. The type
// and the url-filter are written unconditionally and come first, which lets every optional member
// begin with a comma. The separator between rules is left to the caller.
void append_rule_json(std::string& out, const ContentBlockingRule& rule) {
  out += "{\"action\":{";
  write_key(out, "type");
  write_string(out, to_text(rule.action.type));
  if (rule.action.selector) {
    out += ',';
    write_key(out, "selector");
    write_string(out, *rule.action.selector);
  }
  out += "},\"trigger\":{";
  const ContentBlockingTrigger& trigger = rule.trigger;
  write_key(out, "url-filter");
  write_string(out, trigger.url_filter);
  // Three states: absent writes nothing, while a stored false is written out as "false".
  if (trigger.url_filter_is_case_sensitive) {
    out += ',';
    write_key(out, "url-filter-is-case-sensitive");
    out += *trigger.url_filter_is_case_sensitive ? "true" : "false";
  }
  if (trigger.if_domain) write_texts(out, "if-domain", *trigger.if_domain);
  if (trigger.unless_domain) write_texts(out, "unless-domain", *trigger.unless_domain);
  // An absent set leaves the member out; a set that is present but empty writes an empty array.
  if (trigger.resource_type) {
    out += ',';
    write_key(out, "resource-type");
    out += '[';
    // The loop skips types outside the set, so the index cannot tell whether a comma is due. A set
    // of Script and Image gives "image","script", whichever was inserted first.
    bool first = true;
    for (const ContentBlockingResourceType type : kResourceTypes) {
      if (!trigger.resource_type->contains(type)) continue;
      if (!first) out += ',';
      first = false;
      write_string(out, to_text(type));
    }
    out += ']';
  }
  // Here an empty vector, not an absent optional, means that there is no condition. Values keep
  // the order of the vector.
  if (!trigger.load_type.empty()) {
    out += ',';
    write_key(out, "load-type");
    out += '[';
    for (size_t i = 0; i < trigger.load_type.size(); ++i) {
      if (i > 0) out += ',';
      write_string(out, to_text(trigger.load_type[i]));
    }
    out += ']';
  }
  if (trigger.if_top_url) write_texts(out, "if-top-url", *trigger.if_top_url);
  if (trigger.unless_top_url) write_texts(out, "unless-top-url", *trigger.unless_top_url);
  out += "}}";
}

// With no default case, a compiler can warn when an enumerator is left out. Only a value outside
// the enumeration reaches the empty text at the end.
const char* to_text(ContentBlockingActionType type) {
  switch (type) {
    case ContentBlockingActionType::Block: return "block";
    case ContentBlockingActionType::BlockCookies: return "block-cookies";
    case ContentBlockingActionType::CssDisplayNone: return "css-display-none";
    case ContentBlockingActionType::IgnorePreviousRules: return "ignore-previous-rules";
    case ContentBlockingActionType::MakeHttps: return "make-https";
  }
  return "";
}

// These are the WebKit names, which differ from the filter options: the option "stylesheet" is
// written as "style-sheet", and "subdocument" as "document".
const char* to_text(ContentBlockingResourceType type) {
  switch (type) {
    case ContentBlockingResourceType::Document: return "document";
    case ContentBlockingResourceType::Image: return "image";
    case ContentBlockingResourceType::StyleSheet: return "style-sheet";
    case ContentBlockingResourceType::Script: return "script";
    case ContentBlockingResourceType::Font: return "font";
    case ContentBlockingResourceType::Raw: return "raw";
    case ContentBlockingResourceType::SvgDocument: return "svg-document";
    case ContentBlockingResourceType::Media: return "media";
    case ContentBlockingResourceType::Popup: return "popup";
  }
  return "";
}

// Returns string literals, as the other overloads do, so the pointer stays valid for the whole run
// and must not be freed.
const char* to_text(ContentBlockingLoadType type) {
  switch (type) {
    case ContentBlockingLoadType::FirstParty: return "first-party";
    case ContentBlockingLoadType::ThirdParty: return "third-party";
  }
  return "";
}

}  // namespace zelo::content_rules
