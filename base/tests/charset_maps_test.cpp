#include <gtest/gtest.h>

#include "base/text/charset_maps.h"
#include "testing/case_names.h"

namespace {

TEST(CharsetMaps, HoldsEveryRow) {
  const CharsetMaps& maps = CharsetMaps::Instance();
  // 139 rows, one name twice.
  EXPECT_EQ(maps.ByName().size(), 138u);
  EXPECT_EQ(maps.ByCodePage().size(), 139u);
}

struct NameCase {
  const char* name;
  UINT codePage;
};

class CharsetNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(CharsetNameTest, LooksUpIgnoringCase) {
  EXPECT_EQ(CharsetMaps::Instance().CodePageOf(GetParam().name), GetParam().codePage);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CharsetNameTest,
    testing::Values(NameCase{"ISO-8859-1", 28591}, NameCase{"iso-8859-1", 28591},
                    NameCase{"iso-2022-jp", 50222}, NameCase{"UTF-8", 65001},
                    NameCase{"Shift_JIS", 932}, NameCase{"ibm01145", 1145},
                    NameCase{"iso-8859-8-i", 38598}, NameCase{"iso-8859-15", 28605},
                    NameCase{"windows-1258", 1258}, NameCase{"x-mac-ukrainian", 10017},
                    NameCase{"KS_C_5601-1987", 949}, NameCase{"utf-8 ", 0},
                    NameCase{"latin1", 0}, NameCase{"", 0}),
    NameField());

TEST(CharsetMaps, CodePageToName) {
  const CharsetMaps& maps = CharsetMaps::Instance();
  EXPECT_STREQ(maps.NameOf(50220), "iso-2022-jp");
  EXPECT_STREQ(maps.NameOf(50222), "iso-2022-jp");
  EXPECT_STREQ(maps.NameOf(50221), "csiso2022jp");
  EXPECT_STREQ(maps.NameOf(28594), "iso-8859-4");
  EXPECT_STREQ(maps.NameOf(1140), "ibm01140");
  EXPECT_STREQ(maps.NameOf(1201), "unicodefffe");
  EXPECT_EQ(maps.NameOf(12345), nullptr);
}

// Every name maps to a code page that maps back to the same name, except
// the one name that stands twice.
TEST(CharsetMaps, NamesRoundTrip) {
  const CharsetMaps& maps = CharsetMaps::Instance();
  for (const auto& [name, codePage] : maps.ByName()) {
    EXPECT_EQ(maps.NameOf(codePage), name) << name;
  }
}

}  // namespace
