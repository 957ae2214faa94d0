// The two body encodings of a go task's postfields.
#include <gtest/gtest.h>

#include "engine/controller/form_encoder.h"
#include "testing/case_names.h"

namespace {

struct PairCase {
  std::uint32_t codePage;
  const char16_t* value;
  const char* encoded;
};

class UrlEncodingTest : public testing::TestWithParam<PairCase> {};

INSTANTIATE_TEST_SUITE_P(Values, UrlEncodingTest,
                         testing::Values(PairCase{65001, u"a b", "a+b"},
                                         PairCase{65001, u"-_.!~*'()", "-_.!~*'()"},
                                         PairCase{65001, u"&=+%/?#", "%26%3d%2b%25%2f%3f%23"},
                                         PairCase{65001, u"\u00e9", "%c3%a9"},
                                         // Written in the document's code page.
                                         PairCase{1252, u"\u00e9", "%e9"},
                                         PairCase{65001, u"", ""}),
                         [](const auto& info) {
                           return CaseName(info.index, info.param.value, "cp", info.param.codePage);
                         });

TEST_P(UrlEncodingTest, EncodesNamesAndValuesInTheCodePage) {
  std::string type = "application/x-www-form-urlencoded";
  std::string body;
  auto encoder = FormEncoder::Create(type, GetParam().codePage, body);
  encoder->AddField(u"k", GetParam().value);
  encoder->AddField(u"", u"dropped");
  encoder->AddField(u"n 2", u"x");
  encoder->Finish();
  EXPECT_EQ(body, std::string("k=") + GetParam().encoded + "&n+2=x");
  EXPECT_EQ(type, "application/x-www-form-urlencoded");
}

TEST(MultipartEncodingTest, WritesTextPartsBetweenBoundaries) {
  std::string type = "multipart/form-data";
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"a", u"1 & 2");
  encoder->AddField(u"", u"dropped");
  encoder->AddField(u"b", u"\u00e9");
  encoder->Finish();
  const std::string prefix = "multipart/form-data; boundary=";
  ASSERT_EQ(type.rfind(prefix, 0), 0u);
  const std::string boundary = type.substr(prefix.size());
  EXPECT_EQ(boundary.rfind("-------", 0), 0u);
  EXPECT_GT(boundary.size(), 7u);
  const std::string part = "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
  EXPECT_EQ(body, "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"" + part + "1 & 2" + "\r\n--" +
                      boundary + "\r\nContent-Disposition: form-data; name=\"b\"" + part + "\xc3\xa9" + "\r\n--" +
                      boundary + "--\r\n");
}

TEST(MultipartEncodingTest, OtherTypesAreUrlEncoded) {
  std::string type = "multipart/mixed";
  std::string body;
  FormEncoder::Create(type, 65001, body)->AddField(u"a", u"b c");
  EXPECT_EQ(body, "a=b+c");
  EXPECT_EQ(type, "multipart/mixed");
}

}  // namespace
