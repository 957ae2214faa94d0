#include <gtest/gtest.h>

#include <string>

#include "base/text/text_conversion.h"
#include "loading/page_loader/document_parsing.h"
#include "testing/tree_dump.h"

namespace {

struct EncodingCase {
  const char* name;
  std::string bytes;
  std::int32_t transportCodePage;
  std::int32_t expectedCodePage;
  std::string expectedText;  // the paragraph's bytes, as the tree keeps them
};

std::string Declared(const char* encoding, const std::string& text) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<html><body><p>" + text +
         "</p></body></html>";
}

class DocumentEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(DocumentEncodingTest, DeclarationAppliesOnlyWithoutTransportCharsetAndParsingGoesOn) {
  const EncodingCase& c = GetParam();
  ParseTreeHolder holder;
  ASSERT_TRUE(ParseDocument(holder, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()),
                            c.transportCodePage));
  ParseTreeBuilder* builder = holder.Builder();
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->CodePage(), c.expectedCodePage);
  EXPECT_EQ(builder->GdiCharset(), CodePageToCharset(static_cast<UINT>(c.expectedCodePage)));
  // What follows the declaration was parsed after the resume.
  const std::string tree = DumpTree(builder->GetRoot());
  EXPECT_NE(tree.find("'" + c.expectedText + "'"), std::string::npos) << tree;
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, DocumentEncodingTest,
    testing::Values(
        EncodingCase{"Latin1", Declared("ISO-8859-1", "caf\xE9"), 0, 28591, "caf\xE9"},
        EncodingCase{"Cyrillic", Declared("windows-1251", "\xCF\xF0\xE8"), 0, 1251, "\xCF\xF0\xE8"},
        EncodingCase{"ShiftJis", Declared("Shift_JIS", "\x93\xfa\x96\x7b"), 0, 932, "\x93\xfa\x96\x7b"},
        EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" + Declared("UTF-8", "\xC3\xA9t\xC3\xA9"), 0, 65001,
                     "\xC3\xA9t\xC3\xA9"},
        EncodingCase{"Utf8WithoutBom", Declared("utf-8", "\xC3\xA9t\xC3\xA9"), 0, 65001, "\xC3\xA9t\xC3\xA9"},
        EncodingCase{"Utf8BomWithoutDeclaration", "\xEF\xBB\xBF<html><body><p>x</p></body></html>", 0, 0, "x"},
        EncodingCase{"TransportWinsOverLatin1", Declared("ISO-8859-1", "\xCF\xF0"), 1251, 1251, "\xCF\xF0"},
        EncodingCase{"TransportWinsOverShiftJis", Declared("Shift_JIS", "a"), 65001, 65001, "a"},
        EncodingCase{"UnknownDeclarationKeepsDefault", Declared("x-no-such-charset", "a"), 0, 0, "a"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(WrapPlainText, TextIsNotScannedForMarkup) {
  ParseTreeHolder holder;
  const std::string text = "<b>bold?</b> & more";
  WrapPlainText(holder, text.data(), static_cast<std::uint32_t>(text.size()), 1251);
  const std::string tree = DumpTree(holder.Builder()->GetRoot());
  EXPECT_EQ(tree.rfind("html\n  body\n    pre\n      '" + text + "'\n", 0), 0u) << tree;
  EXPECT_EQ(holder.Builder()->CodePage(), 1251);
}

TEST(ParseTreeHolder, EachParseReplacesTheBuilderAndTakeEmptiesIt) {
  ParseTreeHolder holder;
  const std::string first = "<wml><card><p>one</p></card></wml>";
  ParseDocument(holder, first.data(), static_cast<std::uint32_t>(first.size()), 0);
  auto taken = holder.Take();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(holder.Builder(), nullptr);
  const std::string second = "<html><body>two</body></html>";
  ParseDocument(holder, second.data(), static_cast<std::uint32_t>(second.size()), 0);
  // The taken tree is untouched by the next parse.
  EXPECT_NE(DumpTree(taken->GetRoot()).find("'one'"), std::string::npos);
  EXPECT_NE(DumpTree(holder.Builder()->GetRoot()).find("'two'"), std::string::npos);
}

}  // namespace
