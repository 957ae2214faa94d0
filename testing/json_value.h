// JSON text that a peer answered, read into a tree for a test to look at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  Kind kind = Kind::kNull;
  // A string's UTF-8 text, a number as written, "true" or "false".
  std::string text;
  // An object's members in their order; an array's items with empty names.
  std::vector<std::pair<std::string, JsonValue>> members;

  // The member with that name, or null (also when this is no object).
  const JsonValue* Find(std::string_view name) const;
};

// The value of a whole JSON text (white space around it allowed); nothing
// when the text is not JSON or nests deeper than 64 levels.
std::optional<JsonValue> ReadJson(std::string_view text);
