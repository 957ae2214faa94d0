#include "stack/wbxml/wbxml_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kWml11Doctype =
    "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"\">";

struct Decoded {
  WbxmlResult result;
  std::string text;
  int32_t charset;
};

Decoded Decode(const Bytes& input, uint32_t capacity = 1 << 16) {
  std::vector<char> out(capacity + 1, '#');
  uint32_t length = capacity;
  int32_t charset = -100;
  WbxmlResult r = DecodeWbxml(input.data(), static_cast<uint32_t>(input.size()),
                              out.data(), &length, &charset);
  return {r, std::string(out.data(), length), charset};
}

// A WML 1.1 document in UTF-8 with an empty string table and this body.
Bytes Wml(const Bytes& body) {
  Bytes doc = {0x03, 0x04, 0x6A, 0x00};
  doc.insert(doc.end(), body.begin(), body.end());
  return doc;
}

Bytes WithTable(uint8_t publicId, const std::string& table, const Bytes& body) {
  Bytes doc = {0x03, publicId, 0x6A, static_cast<uint8_t>(table.size())};
  for (char c : table) doc.push_back(static_cast<uint8_t>(c));
  doc.insert(doc.end(), body.begin(), body.end());
  return doc;
}

// A document whose public identifier is given as text: the string table's first string.
Bytes NamedByText(const std::string& identifier, const Bytes& body) {
  Bytes doc = {0x03, 0x00, 0x00, 0x6A, static_cast<uint8_t>(identifier.size() + 1)};
  for (char c : identifier) doc.push_back(static_cast<uint8_t>(c));
  doc.push_back(0x00);
  for (uint8_t b : body) doc.push_back(b);
  return doc;
}

// <wml> holding one OPAQUE of `length` bytes 'x', its length an mb_u_int32.
Bytes LongOpaque(uint32_t length) {
  Bytes body = {0x7F, 0xC3, static_cast<uint8_t>(0x80 | (length >> 7)), static_cast<uint8_t>(length & 0x7F)};
  body.insert(body.end(), length, 'x');
  body.push_back(0x01);
  return body;
}

struct Case {
  const char* name;
  Bytes input;
  WbxmlResult result;
  std::string text;  // expected output (prefix written before a failure)
};

class WbxmlCase : public ::testing::TestWithParam<Case> {};

TEST_P(WbxmlCase, DecodesToExpectedText) {
  const Case& c = GetParam();
  Decoded d = Decode(c.input);
  EXPECT_EQ(d.result, c.result);
  EXPECT_EQ(d.text, c.text);
}

const std::string kCoDoctype = "<!DOCTYPE co PUBLIC \"-//WAPFORUM//DTD CO 1.0//EN\" \"\">";
const std::string kSiDoctype = "<!DOCTYPE si PUBLIC \"-//WAPFORUM//DTD SI 1.0//EN\" \"\">";

INSTANTIATE_TEST_SUITE_P(
    Documents, WbxmlCase,
    ::testing::Values(
        Case{"EmptyRootWithContentBit", Wml({0x7F, 0x01}), kWbxmlOk, kWml11Doctype + "<wml></wml>"},
        Case{"EmptyElement", Wml({0x3F}), kWbxmlOk, kWml11Doctype + "<wml/>"},
        Case{"AttributesWithoutContent", Wml({0xBF, 0x55, 0x03, 'c', '1', 0x00, 0x36, 0x01}),
             kWbxmlOk, kWml11Doctype + "<wml id=\"c1\" title=\"\"/>"},
        Case{"AttributePrefixAndValueToken",
             Wml({0xBF, 0x4B, 0x03, 'a', 0x00, 0x85, 0x4D, 0x9E, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml href=\"http://a.com/\" value=\"top\"/>"},
        // The token for "www." as WML defines it: URLs keep their case.
        Case{"WwwValueToken", Wml({0xBF, 0x4A, 0x8E, 0xA1, 0x03, 'a', 0x00, 0x85, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml href=\"http://www.a.com/\"/>"},
        Case{"NestedContentAndText",
             Wml({0x7F, 0xE7, 0x55, 0x03, 'x', 0x00, 0x01, 0x60, 0x03, 'h', 'i', 0x00, 0x26, 0x01,
                  0x01, 0x01}),
             kWbxmlOk, kWml11Doctype + "<wml><card id=\"x\"><p>hi<br/></p></card></wml>"},
        Case{"DollarDoubled", Wml({0x7F, 0x03, 'a', '$', 'b', 0x00, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml>a$$b</wml>"},
        // WML named by its text escapes "$" too; types without variables keep it as it is.
        Case{"DollarDoubledInWmlNamedByText", NamedByText("-//WAPFORUM//DTD WML 1.3//EN", {0x7F, 0x03, '$', 0x00, 0x01}),
             kWbxmlOk, "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" \"\"><wml>$$</wml>"},
        Case{"DollarKeptInSi",
             {0x03, 0x05, 0x6A, 0x00, 0x45, 0xC6, 0x0B, 0x03, '$', '5', 0x00, 0x01, 0x03, 'a', '$', 'b', 0x00, 0x01,
              0x01},
             kWbxmlOk, kSiDoctype + "<si><indication href=\"$5\">a$b</indication></si>"},
        Case{"DollarKeptInOtherTypes", WithTable(0x07, std::string("x\0", 2), {0x44, 0x00, 0x03, '$', 0x00, 0x01}),
             kWbxmlOk, kCoDoctype + "<x>$</x>"},
        Case{"VariableForms",
             Wml({0x7F, 0x40, 'x', 0x00, 0x41, 'x', 0x00, 0x42, 'x', 0x00, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml>$(x:E)$(x:U)$(x)</wml>"},
        Case{"VariableFromStringTable", WithTable(0x04, std::string("ab\0", 3), {0x7F, 0x82, 0x01, 0x01}),
             kWbxmlOk, kWml11Doctype + "<wml>$(b)</wml>"},
        Case{"ContentEscaping", Wml({0x7F, 0x03, '<', '&', '>', '\'', '"', 0x00, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml>&lt;&amp;&gt;'\"</wml>"},
        Case{"AttributeEscaping", Wml({0xBF, 0x55, 0x03, '<', '&', '>', '\'', '"', 0x00, 0x01}),
             kWbxmlOk, kWml11Doctype + "<wml id=\"&lt;&amp;&gt;&apos;&quot;\"/>"},
        Case{"Entity", Wml({0x7F, 0x02, 0x81, 0x00, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml>&#128;</wml>"},
        Case{"LiteralTagAndAttribute",
             WithTable(0x04, std::string("foo\0b'r\0", 8), {0xC4, 0x00, 0x04, 0x04, 0x03, 'v', 0x00, 0x01, 0x01}),
             kWbxmlOk, kWml11Doctype + "<foo b&apos;r=\"v\"></foo>"},
        Case{"StringTableString", WithTable(0x04, std::string("one\0two\0", 8), {0x7F, 0x83, 0x04, 0x01}),
             kWbxmlOk, kWml11Doctype + "<wml>two</wml>"},
        Case{"PublicIdFromStringTable",
             Bytes{0x03, 0x00, 0x00, 0x6A, 0x1D, '-', '/', '/', 'W', 'A', 'P', 'F', 'O', 'R', 'U', 'M',
                   '/', '/', 'D', 'T', 'D', ' ', 'W', 'M', 'L', ' ', '1', '.', '3', '/', '/', 'E', 'N',
                   0x00, 0x3F},
             kWbxmlOk, "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" \"\"><wml/>"},
        Case{"IdentifierWithoutBlankGivesNoDoctype",
             Bytes{0x03, 0x00, 0x00, 0x6A, 0x04, 'a', 'b', 'c', 0x00, 0x04, 0x00}, kWbxmlOk,
             "<abc/>"},
        Case{"ProcessingInstructionsAroundRoot",
             Wml({0x43, 0x21, 0x03, 'v', 0x00, 0x01, 0x3F, 0x43, 0x21, 0x03, 'w', 0x00, 0x01}), kWbxmlOk,
             kWml11Doctype + "<? name=\"v\"><wml/><? name=\"w\">"},
        Case{"SiDatetime",
             Bytes{0x02, 0x05, 0x6A, 0x00, 0x45, 0xC6, 0x0A, 0xC3, 0x07, 0x20, 0x02, 0x05, 0x14, 0x09,
                   0x30, 0x00, 0x01, 0x01, 0x01},
             kWbxmlOk, kSiDoctype + "<si><indication created=\"2002-05-14T09:30:00Z\"></indication></si>"},
        Case{"SiDatetimeShortOpaqueCountsZeros",
             Bytes{0x02, 0x05, 0x6A, 0x00, 0x45, 0x86, 0x10, 0xC3, 0x04, 0x20, 0x03, 0x01, 0x01, 0x01, 0x01},
             kWbxmlOk, kSiDoctype + "<si><indication si-expires=\"2003-01-01T00:00:00Z\"/></si>"},
        Case{"OpaqueWithoutDateMarkerWritesNothing", Wml({0xBF, 0x55, 0xC3, 0x02, 0xAA, 0xBB, 0x01}),
             kWbxmlOk, kWml11Doctype + "<wml id=\"\"/>"},
        // Failures keep what was written before them.
        Case{"VersionZero", Bytes{0x00, 0x04, 0x6A, 0x00, 0x3F}, kWbxmlBadVersion, ""},
        Case{"Version13Hex", Bytes{0x13, 0x04, 0x6A, 0x00, 0x3F}, kWbxmlBadVersion, ""},
        Case{"PublicIdUnknown", Bytes{0x03, 0x01, 0x6A, 0x00, 0x3F}, kWbxmlUnknownPublicId, ""},
        Case{"PublicIdWta", Bytes{0x03, 0x03, 0x6A, 0x00, 0x3F}, kWbxmlUnsupportedPublicId, ""},
        Case{"PublicIdNotRegistered", Bytes{0x03, 0xA6, 0x00, 0x6A, 0x00, 0x3F}, kWbxmlUnsupportedPublicId, ""},
        Case{"StringTableNotTerminated", WithTable(0x04, "ab", {0x3F}), kWbxmlBadStringTable, ""},
        Case{"StringTableLongerThanInput", Bytes{0x03, 0x04, 0x6A, 0x05, 'a', 0x00}, kWbxmlTruncated, ""},
        Case{"PublicIdOffsetOutsideTable", Bytes{0x03, 0x00, 0x09, 0x6A, 0x02, 'a', 0x00, 0x3F},
             kWbxmlBadStringOffset, ""},
        Case{"StringOffsetOutsideTable", WithTable(0x04, std::string("a\0", 2), {0x7F, 0x83, 0x02, 0x01}),
             kWbxmlBadStringOffset, kWml11Doctype + "<wml>"},
        Case{"LiteralOffsetOutsideTable", WithTable(0x04, std::string("a\0", 2), {0x04, 0x85, 0x00}),
             kWbxmlBadStringOffset, kWml11Doctype + "<"},
        Case{"TruncatedHeader", Bytes{0x03, 0x04}, kWbxmlTruncated, ""},
        Case{"TruncatedMultiByteInteger", Bytes{0x03, 0x84}, kWbxmlTruncated, ""},
        Case{"NoBody", Wml({}), kWbxmlTruncated, ""},
        Case{"NoRootElement", Wml({0x43, 0x21, 0x01}), kWbxmlTruncated, kWml11Doctype + "<? name=\"\">"},
        Case{"MissingEnd", Wml({0x7F, 0x03, 'a', 0x00}), kWbxmlTruncated, kWml11Doctype + "<wml>a"},
        Case{"UnterminatedInlineString", Wml({0x7F, 0x03, 'a', 'b'}), kWbxmlTruncated,
             kWml11Doctype + "<wml>"},
        Case{"TruncatedOpaque", Wml({0xBF, 0x55, 0xC3, 0x05, 0xAA}), kWbxmlTruncated,
             kWml11Doctype + "<wml id=\""},
        Case{"TagWithoutName", Wml({0x3A}), kWbxmlBadTag, kWml11Doctype + "<"},
        Case{"PreformattedTag", Wml({0x7F, 0x5B, 0x03, 'a', ' ', ' ', 'b', 0x00, 0x01, 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml><pre>a  b</pre></wml>"},
        Case{"ControlTokenAsRoot", Wml({0x01}), kWbxmlBadTag, kWml11Doctype + "<"},
        // Opaque data in content is the text of a CDATA section: markup
        // characters become entities, a dollar stays as the section had it,
        // and a 0 byte, which no text holds, is left out.
        Case{"OpaqueInContent", Wml({0x7F, 0xC3, 0x05, 'a', '<', 0x00, '$', '&', 0x01}), kWbxmlOk,
             kWml11Doctype + "<wml>a&lt;$&amp;</wml>"},
        Case{"OpaqueLengthOfTwoBytes", Wml(LongOpaque(130)), kWbxmlOk,
             kWml11Doctype + "<wml>" + std::string(130, 'x') + "</wml>"},
        Case{"TruncatedOpaqueInContent", Wml({0x7F, 0xC3, 0x05, 'a'}), kWbxmlTruncated, kWml11Doctype + "<wml>"},
        Case{"OpaqueAfterRoot", Wml({0x3F, 0xC3, 0x01, 'a'}), kWbxmlBadTag, kWml11Doctype + "<wml/>"},
        Case{"SwitchPageInContent", Wml({0x7F, 0x00, 0x01, 0x01}), kWbxmlBadTag,
             kWml11Doctype + "<wml><"},
        Case{"SwitchPageInAttributes", Wml({0xBF, 0x00, 0x01, 0x01}), kWbxmlBadAttributeStart,
             kWml11Doctype + "<wml"},
        Case{"SecondRootElement", Wml({0x3F, 0x3F}), kWbxmlBadTag, kWml11Doctype + "<wml/>"},
        Case{"UnknownAttributeStart", Wml({0xBF, 0x0E, 0x01}), kWbxmlBadAttributeStart,
             kWml11Doctype + "<wml"},
        Case{"UnknownAttributeValue", Wml({0xBF, 0x55, 0x92, 0x01}), kWbxmlBadAttributeValue,
             kWml11Doctype + "<wml id=\""},
        Case{"ExtTokenInContent", Wml({0x7F, 0xC0, 0x01}), kWbxmlBadAttributeValue,
             kWml11Doctype + "<wml>"},
        Case{"ExtTokenInAttributes", Wml({0xBF, 0x55, 0xC1, 0x01}), kWbxmlBadAttributeValue,
             kWml11Doctype + "<wml id=\""},
        Case{"DocumentTypeWithoutTables", Bytes{0x03, 0x07, 0x6A, 0x00, 0x45, 0x01}, kWbxmlBadTag,
             kCoDoctype + "<"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WbxmlDecoder, ReportsCharsetOnSuccessAndFailure) {
  EXPECT_EQ(Decode(Bytes{0x03, 0x04, 0x04, 0x00, 0x3F}).charset, 4);
  EXPECT_EQ(Decode(Bytes{0x03, 0x04, 0x00, 0x00, 0x3F}).charset, 106);
  EXPECT_EQ(Decode(Bytes{0x03, 0x04, 0x83, 0x7E, 0x00, 0x7F}).charset, 0x1FE);
  EXPECT_EQ(Decode(Bytes{0x07}).charset, 106);
}

TEST(WbxmlDecoder, EmptyInputIsAnEmptyDocument) {
  char out[4] = {'x', 'x', 'x', 'x'};
  uint32_t length = sizeof out;
  int32_t charset = -5;
  EXPECT_EQ(DecodeWbxml(nullptr, 0, out, &length, &charset), kWbxmlOk);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(charset, -5);
  const uint8_t byte = 0x03;
  length = sizeof out;
  EXPECT_EQ(DecodeWbxml(&byte, 0, out, &length, &charset), kWbxmlOk);
  EXPECT_EQ(length, 0u);
}

// Every capacity below what a document needs gives -2 with a prefix of the
// full text; a terminator follows whenever there is room for it.
TEST(WbxmlDecoder, SmallOutputBuffersGiveAPrefixAndInviteARetry) {
  const Bytes doc = WithTable(
      0x04, std::string("x$y\0", 4),
      {0x7F, 0xE7, 0x55, 0x03, 'a', '&', 'b', 0x00, 0x4B, 0x83, 0x00, 0x01, 0x02, 0x81, 0x00, 0x40,
       'v', 0x00, 0x03, '$', '<', 0x00, 0x01, 0x01});
  Decoded full = Decode(doc);
  ASSERT_EQ(full.result, kWbxmlOk);
  ASSERT_EQ(full.text, kWml11Doctype +
                           "<wml><card id=\"a&amp;b\" href=\"http://x$$y\">&#128;$(v:E)$$&lt;</card></wml>");
  bool exactFitSeen = false;
  for (uint32_t capacity = 0; capacity <= full.text.size() + 1; ++capacity) {
    std::vector<char> out(capacity + 1, '#');
    uint32_t length = capacity;
    WbxmlResult r = DecodeWbxml(doc.data(), static_cast<uint32_t>(doc.size()), out.data(), &length, nullptr);
    ASSERT_LE(length, capacity);
    ASSERT_EQ(std::string(out.data(), length), full.text.substr(0, length)) << capacity;
    if (r == kWbxmlOk) {
      ASSERT_EQ(length, full.text.size());
      exactFitSeen = exactFitSeen || capacity == length;
    } else {
      ASSERT_EQ(r, kWbxmlOutputFull) << capacity;
      ASSERT_LT(capacity, full.text.size() + 1);
    }
    if (length < capacity) {
      EXPECT_EQ(out[length], 0);
    } else {
      EXPECT_EQ(out[length], '#');  // exactly full: no terminator
    }
  }
  // The document ends in markup (">"), which needs no room for a terminator.
  EXPECT_TRUE(exactFitSeen);
}

TEST(WbxmlDecoder, OutputSmallerThanTheDocumentTypeDeclaration) {
  Decoded d = Decode(Wml({0x3F}), 20);
  EXPECT_EQ(d.result, kWbxmlOutputFull);
  EXPECT_EQ(d.text, "<!DOCTYPE wml");
}

// Nesting is bounded by the output buffer, not by the thread's stack.
TEST(WbxmlDecoder, DecodesAMillionNestedElements) {
  constexpr size_t kDepth = 1000000;
  Bytes doc = {0x03, 0x04, 0x6A, 0x00};
  doc.insert(doc.end(), kDepth, 0x60);  // <p> with content
  Bytes truncated = doc;
  doc.insert(doc.end(), kDepth, 0x01);

  const size_t need = kWml11Doctype.size() + kDepth * (3 + 4);
  std::vector<char> out(need + 1);
  uint32_t length = static_cast<uint32_t>(out.size());
  ASSERT_EQ(DecodeWbxml(doc.data(), static_cast<uint32_t>(doc.size()), out.data(), &length, nullptr),
            kWbxmlOk);
  ASSERT_EQ(length, need);
  std::string text(out.data(), length);
  EXPECT_EQ(text.substr(kWml11Doctype.size(), 6), "<p><p>");
  EXPECT_EQ(text.substr(text.size() - 8), "</p></p>");

  length = static_cast<uint32_t>(out.size());
  EXPECT_EQ(DecodeWbxml(truncated.data(), static_cast<uint32_t>(truncated.size()), out.data(), &length,
                        nullptr),
            kWbxmlTruncated);
  length = 4096;
  EXPECT_EQ(DecodeWbxml(doc.data(), static_cast<uint32_t>(doc.size()), out.data(), &length, nullptr),
            kWbxmlOutputFull);
}

// No prefix of a document is read past its end, and each ends in an error.
TEST(WbxmlDecoder, EveryTruncationIsAnError) {
  const Bytes doc = WithTable(0x04, std::string("ab\0", 3),
                              {0x7F, 0xE7, 0x55, 0x03, 'a', 0x00, 0x01, 0x83, 0x00, 0x02, 0x81, 0x00,
                               0x80, 0x00, 0x01, 0x01});
  ASSERT_EQ(Decode(doc).result, kWbxmlOk);
  for (size_t n = 1; n < doc.size(); ++n) {
    Bytes prefix(doc.begin(), doc.begin() + static_cast<long>(n));
    // A heap copy of exactly n bytes, so a sanitizer build sees any over-read.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[n]);
    std::copy(prefix.begin(), prefix.end(), exact.get());
    char out[512];
    uint32_t length = sizeof out;
    WbxmlResult r = DecodeWbxml(exact.get(), static_cast<uint32_t>(n), out, &length, nullptr);
    EXPECT_NE(r, kWbxmlOk) << n;
  }
}

}  // namespace
