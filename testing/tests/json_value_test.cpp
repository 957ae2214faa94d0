// Peers' JSON answers read into a tree.
#include "testing/json_value.h"

#include <gtest/gtest.h>

namespace {

// The tree as compact text: strings quoted, members as name:value.
std::string Dump(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::kNull: return "null";
    case JsonValue::Kind::kString: return "'" + value.text + "'";
    case JsonValue::Kind::kArray:
    case JsonValue::Kind::kObject: {
      const bool object = value.kind == JsonValue::Kind::kObject;
      std::string text = object ? "{" : "[";
      for (const auto& [name, item] : value.members) {
        if (text.size() > 1) text += ",";
        text += (object ? name + ":" : "") + Dump(item);
      }
      return text + (object ? "}" : "]");
    }
    default: return value.text;
  }
}

std::string Read(std::string_view text) {
  const std::optional<JsonValue> value = ReadJson(text);
  return value ? Dump(*value) : "<not JSON>";
}

TEST(JsonValueTest, ReadsNestedValuesInTheirOrder) {
  EXPECT_EQ(Read(" {\"b\": [1, -2.5e3, true, false, null, {}], \"a\": {\"x\": \"y\"}, \"\": []}\n"),
            "{b:[1,-2.5e3,true,false,null,{}],a:{x:'y'},:[]}");
  const std::optional<JsonValue> value = ReadJson("{\"a\": {\"x\": \"y\"}}");
  ASSERT_TRUE(value);
  ASSERT_NE(value->Find("a"), nullptr);
  EXPECT_EQ(value->Find("a")->Find("x")->text, "y");
  EXPECT_EQ(value->Find("x"), nullptr);
}

TEST(JsonValueTest, UnescapesStringsToUtf8) {
  EXPECT_EQ(Read(R"("q\"b\\s\/\b\f\n\r\t \u00fc \u65E5 \ud83d\ude00")"),
            "'q\"b\\s/\b\f\n\r\t \xC3\xBC \xE6\x97\xA5 \xF0\x9F\x98\x80'");
}

TEST(JsonValueTest, RefusesWhatIsNotJson) {
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "{a: 1}", "\"open", "\"tab\there\"", "\"\\x\"", "\"\\u12\"",
                           "\"\\ud83d\"", "\"\\ud83d\\u0041\"", "1 2", "nul", "[1] x"}) {
    EXPECT_EQ(Read(text), "<not JSON>") << text;
  }
}

TEST(JsonValueTest, DeepNestingEndsInARefusal) {
  EXPECT_EQ(Read(std::string(64, '[') + std::string(64, ']')).substr(0, 3), "[[[");
  EXPECT_EQ(Read(std::string(65, '[') + std::string(65, ']')), "<not JSON>");
  EXPECT_EQ(Read(std::string(100000, '[') + std::string(100000, ']')), "<not JSON>");
}

}  // namespace
