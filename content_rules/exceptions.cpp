/*
 * Adds site exemptions to a compiled list by parsing its JSON, editing the "unless-domain" list of
 * each blocking rule and writing the text anew. compile_filter_rules() runs the compiler first and
 * then, if domains were given, the merge; the merged text must pass check_compiled_rules() before
 * it is returned. An error at any step is passed up in place of a result, and the input text is
 * never changed.
 */
#include "content_rules/exceptions.h"

#include <algorithm>
#include <string>

#include "json/value.h"
#include "json/writer.h"

namespace zelo::content_rules {
namespace {

constexpr std::string_view kNotAnArray = "content rule output must be a JSON array";

// Appends to `rule`'s "unless-domain" list the expanded domains it lacks.
// Rules whose action type is not exactly "block" are left alone.
Result<void> exempt_domains(json::Value& rule, const std::vector<std::string>& expanded) {
  const json::Value* action = rule.find("action");
  const json::Value* type = action != nullptr ? action->find("type") : nullptr;
  // A rule with no action type, or one that is not a string, counts as not blocking and is left
  // alone without an error.
  if (type == nullptr || !type->is_string() || type->as_string() != "block") return {};

  json::Value* trigger = rule.find("trigger");
  // A blocking rule without a trigger object has no place for the exemption, so the whole merge
  // fails.
  if (trigger == nullptr || !trigger->is_object()) {
    return Error("compiled content rule has no trigger object");
  }
  json::Value* unless = trigger->find("unless-domain");
  if (unless == nullptr) {
    json::Object& members = trigger->as_object();
    // Members are sorted by key, which the binary search needs and the insertion must keep. Among
    // "load-type", "resource-type" and "url-filter" the new key lands before "url-filter". The
    // pointer is taken from the iterator insert() returns, as inserting can move the members.
    const auto place = std::lower_bound(
        members.begin(), members.end(), std::string_view("unless-domain"),
        [](const json::Member& member, std::string_view key) { return member.first < key; });
    unless = &members.insert(place, json::Member("unless-domain", json::Array{}))->second;
  }
  if (!unless->is_array()) return Error("compiled unless-domain must be an array");
  json::Array& list = unless->as_array();
  for (const std::string& domain : expanded) {
    // Searches the list as it grows, so a domain given twice is still added once. Entries that are
    // not strings are kept and never match.
    const bool present = std::any_of(list.begin(), list.end(), [&](const json::Value& entry) {
      return entry.is_string() && entry.as_string() == domain;
    });
    if (!present) list.emplace_back(domain);
  }
  return {};
}

// Compact JSON with each object's members in their (sorted) order.
void write_compact(std::string& out, const json::Value& value) {
  // Integers have kinds of their own and are written as integers, without a detour through double
  // that could lose digits.
  switch (value.kind()) {
    case json::Value::Kind::null: out += "null"; break;
    case json::Value::Kind::boolean: out += value.as_bool() ? "true" : "false"; break;
    case json::Value::Kind::unsigned_integer: out += std::to_string(value.as_unsigned()); break;
    case json::Value::Kind::negative_integer: out += std::to_string(value.as_negative()); break;
    case json::Value::Kind::floating: json::Writer(out).f64(value.as_double()); break;
    case json::Value::Kind::string: json::append_string(out, value.as_string()); break;
    case json::Value::Kind::array: {
      out += '[';
      // The flag puts a comma before every element but the first, so an empty array comes out as
      // "[]".
      bool first = true;
      for (const json::Value& element : value.as_array()) {
        if (!first) out += ',';
        first = false;
        // Recursion goes as deep as the value is nested.
        write_compact(out, element);
      }
      out += ']';
      break;
    }
    case json::Value::Kind::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.as_object()) {
        if (!first) out += ',';
        first = false;
        json::append_string(out, key);
        out += ':';
        write_compact(out, member);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

// Each domain is directly followed by its starred form: "a.com" gives "a.com" and "*a.com". In
// WebKit domain lists the star extends the match to subdomains.
std::vector<std::string> expand_exception_domains(const std::vector<std::string>& domains) {
  std::vector<std::string> expanded;
  expanded.reserve(domains.size() * 2);
  for (const std::string& domain : domains) {
    expanded.push_back(domain);
    expanded.push_back("*" + domain);
  }
  return expanded;
}

Result<std::string> add_exception_domains(std::string_view rules_json,
                                          const std::vector<std::string>& domains) {
  Result<json::Value> rules = json::parse_value(rules_json);
  if (!rules.ok()) return std::move(rules).error();
  if (!rules->is_array()) return Error(std::string(kNotAnArray));
  // Expanded once and shared by all the rules.
  const std::vector<std::string> expanded = expand_exception_domains(domains);
  for (json::Value& rule : rules->as_array()) {
    if (Result<void> exempted = exempt_domains(rule, expanded); !exempted.ok()) {
      return std::move(exempted).error();
    }
  }
  std::string merged;
  // Reserves a guess of 32 bytes per rule and expanded domain: 100 rules and one domain, which
  // expands to two, add 6,400 bytes. A low guess only costs a reallocation.
  merged.reserve(rules_json.size() + rules->as_array().size() * 32 * expanded.size());
  write_compact(merged, *rules);
  // Parses the new text again. Merging does not change the number of rules, so a list over the
  // limit is refused here, after the merge work is done.
  if (Result<void> checked = check_compiled_rules(merged); !checked.ok()) {
    return std::move(checked).error();
  }
  return merged;
}

Result<CompiledFilterList> compile_filter_rules(std::string_view text,
                                                const std::vector<std::string>& exception_domains) {
  Result<CompiledFilterList> compiled = compile_filter_list(text);
  // Without domains the compiler's text is returned as it is, its members in the order
  // append_rule_json() writes them and not sorted.
  if (!compiled.ok() || exception_domains.empty()) return compiled;
  Result<std::string> merged = add_exception_domains(compiled->rules_json, exception_domains);
  if (!merged.ok()) return std::move(merged).error();
  // Only the JSON is replaced; the rejected rules and the converted count remain those of the
  // compile step.
  compiled->rules_json = std::move(merged).value();
  return compiled;
}

Result<void> check_compiled_rules(std::string_view rules_json) {
  Result<json::Value> rules = json::parse_value(rules_json);
  if (!rules.ok()) return std::move(rules).error();
  if (!rules->is_array()) return Error(std::string(kNotAnArray));
  // Exactly 50,000 elements pass and 50,001 fail. The elements themselves are not looked at.
  if (rules->as_array().size() > kMaxCompiledRules) {
    return Error("compiled content rules exceed the " + std::to_string(kMaxCompiledRules) +
                 " rule safety limit");
  }
  return {};
}

}  // namespace zelo::content_rules
