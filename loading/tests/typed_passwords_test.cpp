#include "loading/request/typed_passwords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// A text typed on a page in a code page, and the bytes of a request (an
// address as it is sent, a body) that carry it or not, in the encodings of
// the routes it may have taken.
struct FoundCase {
  const char* name;
  const char16_t* text;
  std::uint32_t codePage;
  const char* bytes;
  bool found;
};

void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name; }

class TypedPasswordsFound : public ::testing::TestWithParam<FoundCase> {};

TEST_P(TypedPasswordsFound, InTheBytesOfEachRoute) {
  const FoundCase& c = GetParam();
  TypedPasswords typed;
  typed.Add(c.text, c.codePage);
  EXPECT_EQ(typed.FoundIn(c.bytes), c.found);
  // Texts noted elsewhere are found as their own.
  TypedPasswords merged;
  merged.Add(u"other", 0);
  merged.Add(typed);
  EXPECT_EQ(merged.FoundIn(c.bytes), c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, TypedPasswordsFound,
    ::testing::Values(FoundCase{"AsTypedInAPath", u"Vx9q&Zt", 0, "http://h/x/Vx9q&Zt/p", true},
                      FoundCase{"FormEncodedUtf8", u"p\u00e9 \u0436+", 0, "a=1&pw=p%C3%A9+%D0%B6%2B", true},
                      FoundCase{"FormEncodedInThePageCodePage", u"\u0436\u0437", 1251, "pw=%e6%e7", true},
                      FoundCase{"WmlEscapedLatin1", u"p\u00e9 \u0436", 0, "http://h/?p=p%e9%20%d0%b6", true},
                      FoundCase{"ScriptEscapedBlank", u"a b", 0, "/done?s=a%20b", true},
                      FoundCase{"MultipartRawBytes", u"p\u00e9", 0, "\r\n\r\np\xc3\xa9\r\n--b--", true},
                      FoundCase{"PercentSignAsTyped", u"a%41", 0, "/x?p=a%41", true},
                      FoundCase{"EscapedAsAnAddressIs", u"%41 \"", 0, "/x?p=%41%20%22", true},
                      FoundCase{"PartOfIt", u"Vx9q2", 0, "/x?p=Vx9q", false},
                      FoundCase{"AnotherEncodingOfAnother", u"\u00e9", 0, "pw=%C3%A8", false},
                      FoundCase{"EmptyTextInEverything", u"", 0, "/x?p=", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
