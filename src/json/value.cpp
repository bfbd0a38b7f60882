/*
 * Builds and queries the variant behind a JSON value. The object constructor sorts members by key
 * and merges repeats; both find overloads rely on that order for their binary search, so code that
 * edits an object's members in place must keep the keys sorted and unique.
 */
#include "json/value.h"

#include <algorithm>

namespace zelo::json {

Value::Value(Object members) {
  // Stable sort keeps the written order among equal keys; the last one wins.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.first < b.first; });
  Object unique;
  unique.reserve(members.size());
  for (auto& member : members) {
    // Equal keys are neighbours after the sort, so checking the last kept one is enough: a=1, b=2,
    // a=3 sorts to a=1, a=3, b=2 and ends as a=3, b=2.
    if (!unique.empty() && unique.back().first == member.first) {
      unique.back().second = std::move(member.second);
    } else {
      unique.push_back(std::move(member));
    }
  }
  data_ = std::move(unique);
}

Value Value::from_unsigned(std::uint64_t number) {
  Value value;
  value.data_ = number;
  return value;
}

Value Value::from_negative(std::int64_t number) {
  Value value;
  value.data_ = number;
  return value;
}

Value Value::from_double(double number) {
  Value value;
  value.data_ = number;
  return value;
}

double Value::as_double() const {
  switch (kind()) {
    case Kind::unsigned_integer:
      return static_cast<double>(std::get<std::uint64_t>(data_));
    case Kind::negative_integer:
      return static_cast<double>(std::get<std::int64_t>(data_));
    default:
      // Throws std::bad_variant_access if the value is not a number.
      return std::get<double>(data_);
  }
}

const Value* Value::find(std::string_view key) const {
  const Object* members = std::get_if<Object>(&data_);
  if (members == nullptr) return nullptr;
  auto it = std::lower_bound(members->begin(), members->end(), key,
                             [](const Member& member, std::string_view k) { return member.first < k; });
  if (it == members->end() || it->first != key) return nullptr;
  return &it->second;
}

Value* Value::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value&>(*this).find(key));
}

}  // namespace zelo::json
