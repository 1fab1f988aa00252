// A strict reader of JSON (RFC 8259) for the tests of the JSON Lines
// outputs: one value and nothing after it but blanks; no trailing comma, no
// NaN or Infinity, no control character or byte that is no part of
// well-formed UTF-8 inside a string, only the escapes the standard names,
// no member named twice in an object.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace faprobe::test {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  std::string number;  // as written
  std::string text;    // a string, its escapes decoded, in UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in their order

  // The member `name` of an object, or null when there is none.
  const JsonValue* Member(std::string_view name) const;
  bool IsNull() const { return kind == Kind::kNull; }
};

// The value of `text`, or nothing with `error` saying where it is not
// strict JSON.
std::optional<JsonValue> ReadJson(std::string_view text, std::string& error);

// Each line of a JSON Lines text (every line ended by a line feed) read
// strictly; a line that is not strict JSON fails the test that reads it.
std::vector<JsonValue> ReadJsonLines(std::string_view text);

// The member names of an object, in their order.
std::vector<std::string> MemberNames(const JsonValue& object);

}  // namespace faprobe::test
