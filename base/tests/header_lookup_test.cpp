#include "base/http/header_lookup.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

namespace {

struct ValueCase {
  const char* headers;
  const char* name;
  const char* value;  // null: not found
};

class HeaderValueCases : public testing::TestWithParam<ValueCase> {};

TEST_P(HeaderValueCases, FindsWholeHeaderNamesOnly) {
  auto value = FindHeaderValue(GetParam().headers, GetParam().name);
  if (GetParam().value == nullptr) {
    EXPECT_FALSE(value.has_value()) << *value;
  } else {
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeaderValueCases,
    testing::Values(ValueCase{"HTTP/1.1 302 Found\r\nLocation: /a \r\n", "location", "/a"},
                    ValueCase{"HTTP/1.1 200 OK\r\nContent-Location: /a\r\n", "location", nullptr},
                    ValueCase{"HTTP/1.1 200 OK\r\nLOCATION :  /b\r\n", "location", "/b"},
                    ValueCase{"HTTP/1.1 200 OK\r\nLocation:\r\n", "location", nullptr},
                    ValueCase{"Content-Type: text/html; charset=utf-8", "content-type", "text/html; charset=utf-8"}),
    [](const auto& info) { return CaseName(info.param.headers); });

TEST(HeaderLookupTest, RepeatedHeadersAreFoundOneAfterAnother) {
  const char* headers = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: y\r\nset-cookie: b=2\r\n";
  std::size_t end = 0;
  EXPECT_EQ(FindHeaderValue(headers, "set-cookie", 0, &end).value_or(""), "a=1");
  EXPECT_EQ(FindHeaderValue(headers, "set-cookie", end, &end).value_or(""), "b=2");
  EXPECT_FALSE(FindHeaderValue(headers, "set-cookie", end, &end).has_value());
}

TEST(HeaderLookupTest, ParametersStatusLinesAndDirectives) {
  EXPECT_EQ(FindHeaderParameter("text/html; Charset = \"utf-8\" ", "charset").value_or(""), "\"utf-8\"");
  EXPECT_EQ(FindHeaderParameter("public, max-age=60", "max-age").value_or(""), "60");
  EXPECT_FALSE(FindHeaderParameter("text/html", "charset").has_value());
  EXPECT_EQ(ParseStatusLine("HTTP/1.1 404 Not Found\r\n"), 404);
  EXPECT_EQ(ParseStatusLine("HTTP/1.0   301 Moved"), 301);
  EXPECT_EQ(ParseStatusLine("http/1.1 200 OK"), 0);
  EXPECT_EQ(ParseStatusLine("HTTP/1.1"), 0);
  EXPECT_TRUE(HasDirective("max-age=60, Private", "private"));
  EXPECT_TRUE(HasDirective("NO-STORE", "no-store"));
  EXPECT_FALSE(HasDirective("no-cachex, max-age=1", "no-cache"));
}

TEST(HeaderLookupTest, WithoutHeaderDropsEveryLineOfTheName) {
  EXPECT_EQ(WithoutHeader("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-A: 1\r\nset-cookie : b=2\r\n continued\r\n"
                          "Set-Cookie2: c=3\r\n\r\n",
                          "set-cookie"),
            "HTTP/1.1 200 OK\r\nX-A: 1\r\nSet-Cookie2: c=3\r\n\r\n");
  EXPECT_EQ(WithoutHeader("X-Set-Cookie: 1\nSet-Cookie: 2", "set-cookie"), "X-Set-Cookie: 1\n");
  EXPECT_EQ(WithoutHeader("", "set-cookie"), "");
}

// Servers send max-age values of any length; the sum with the clock stays
// defined and lands at the end of the range it ran past.
TEST(HeaderLookupTest, DeltaSecondsSaturateInsteadOfOverflowing) {
  const struct {
    const char* text;
    std::int64_t value;
  } kCases[] = {
      {"60", 60},
      {" \t-5x", -5},
      {"+7", 7},
      {"", 0},
      {"abc", 0},
      {"9223372036854775807", INT64_MAX},
      {"99999999999999999999999999999", INT64_MAX},
      {"-99999999999999999999999999999", INT64_MIN},
  };
  for (const auto& c : kCases) EXPECT_EQ(ParseDeltaSeconds(c.text), c.value) << c.text;
  EXPECT_EQ(AddSeconds(1800000000, 60), 1800000060);
  EXPECT_EQ(AddSeconds(1800000000, INT64_MAX), INT64_MAX);
  EXPECT_EQ(AddSeconds(1800000000, INT64_MIN), INT64_MIN + 1800000000);
  EXPECT_EQ(AddSeconds(-1800000000, INT64_MIN), INT64_MIN);
}

}  // namespace
