#include <gtest/gtest.h>

#include "loading/content/content_type.h"
#include "testing/case_names.h"

namespace {

struct LookupCase {
  const char* text;
  bool byExtension;
  ContentType expected;
};

class LookupContentTypeTest : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupContentTypeTest, Finds) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(LookupContentType(c.text, c.byExtension), c.expected)
      << (c.text ? c.text : "(none)");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LookupContentTypeTest,
    testing::Values(LookupCase{"text/html", false, 2}, LookupCase{"text/html; charset=utf-8", false, 2},
                    LookupCase{"text/html;charset=utf-8", false, 2},
                    LookupCase{"text/vnd.wap.wml ;charset=x", false, 8},
                    LookupCase{"TEXT/HTML", false, 26}, LookupCase{" text/html", false, 26},
                    LookupCase{"text/htmlx", false, 26}, LookupCase{"text/htm", false, 26},
                    LookupCase{"image/jpg", false, 21}, LookupCase{"image/jpeg", false, 22},
                    LookupCase{"text/xml", false, 5}, LookupCase{"unknown", false, 26},
                    LookupCase{"text/plain; charset=utf-8", false, 0}, LookupCase{"text/text", false, 26},
                    LookupCase{".txt", true, 0},
                    LookupCase{"application/vnd.wap.wmlc", false, 9},
                    LookupCase{"application/vnd.wap.wmlscriptc", false, 11},
                    LookupCase{"multipart/form-data; boundary=x", false, 14},
                    LookupCase{"", false, 26}, LookupCase{nullptr, false, 26},
                    LookupCase{".wml", true, 6}, LookupCase{".jar", true, 17},
                    LookupCase{".xhtml", true, 4}, LookupCase{".html", true, 3},
                    LookupCase{".wmlsc", true, 11}, LookupCase{"", true, 12},
                    LookupCase{".WML", true, 26}, LookupCase{"wml", true, 26},
                    LookupCase{nullptr, true, 26}),
    [](const auto& info) {
      return CaseName(info.index, info.param.text, info.param.byExtension ? "extension" : "type");
    });

// Every type finds itself by its MIME type unless an earlier row has the
// same text.
TEST(ContentTypeTable, EveryRowIsReachable) {
  EXPECT_EQ(kContentTypeCount, 27);
  for (ContentType id = 0; id < kContentUnknown; ++id) {
    ContentType found = LookupContentType(kContentTypes[id].mimeType, false);
    EXPECT_LE(found, id);
    EXPECT_STREQ(kContentTypes[found].mimeType, kContentTypes[id].mimeType);
  }
  EXPECT_STREQ(kContentTypes[kContentWmlc].extension, ".wmlc");
  EXPECT_STREQ(kContentTypes[kContentTiff].mimeType, "image/tiff");
}

}  // namespace
