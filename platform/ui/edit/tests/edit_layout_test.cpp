// Line layout of edit text: word wrap, hard breaks and caret x, with every
// character 10 pixels wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/edit/edit_layout.h"

using platform::EditLayout;

namespace {

void TenEach(std::u16string_view text, std::vector<int>& ends) {
  ends.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) ends[i] = int(i + 1) * 10;
}

std::vector<std::u16string> Lines(const EditLayout& layout, std::u16string_view text) {
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < layout.LineCount(); ++i) {
    const auto& line = layout.Line(i);
    lines.emplace_back(text.substr(line.start, line.end - line.start));
  }
  return lines;
}

struct WrapCase {
  const char* name;
  std::u16string text;
  int width;
  std::vector<std::u16string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksAtSpacesAndLineBreaks) {
  const WrapCase& c = GetParam();
  EditLayout layout;
  layout.Build(c.text, true, c.width, TenEach);
  EXPECT_EQ(Lines(layout, c.text), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    ::testing::Values(WrapCase{"Empty", u"", 100, {u""}},
                      WrapCase{"FitsOnOne", u"short", 100, {u"short"}},
                      WrapCase{"AtSpaces", u"one two three", 80, {u"one two ", u"three"}},
                      WrapCase{"SpacesHang", u"ab      cd", 40, {u"ab      ", u"cd"}},
                      WrapCase{"LongWordIsCut", u"abcdefghij", 40, {u"abcd", u"efgh", u"ij"}},
                      WrapCase{"HardBreaks", u"a\r\nb\nc\rd", 100, {u"a", u"b", u"c", u"d"}},
                      WrapCase{"TrailingBreakMakesEmptyLine", u"a\r\n", 100, {u"a", u""}},
                      WrapCase{"NoWrapWidth", u"one two three", 0, {u"one two three"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditLayoutSingleLine, KeepsLineBreaksOnTheOneLine) {
  EditLayout layout;
  layout.Build(u"a\r\nb", false, 20, TenEach);
  ASSERT_EQ(layout.LineCount(), 1u);
  EXPECT_EQ(layout.Line(0).end, 4u);
  EXPECT_EQ(layout.Widest(), 40);
}

TEST(EditLayoutPositions, CaretXAndNearestPosition) {
  const std::u16string text = u"one two three\r\nfour";
  EditLayout layout;
  layout.Build(text, true, 80, TenEach);  // "one two " / "three" / "four"
  ASSERT_EQ(layout.LineCount(), 3u);
  EXPECT_EQ(layout.LineOf(8), 1u);  // where a wrapped line ends, the next begins
  EXPECT_EQ(layout.XOf(8), 0);
  EXPECT_EQ(layout.XOnLine(0, 8), 80);
  EXPECT_EQ(layout.LineOf(13), 1u);  // before the break
  EXPECT_EQ(layout.LineOf(15), 2u);
  EXPECT_EQ(layout.XOf(17), 20);
  EXPECT_EQ(layout.PositionAt(2, 14), 16u);  // nearer to 10 than to 20
  EXPECT_EQ(layout.PositionAt(2, 16), 17u);
  EXPECT_EQ(layout.PositionAt(2, 500), 19u);
  EXPECT_EQ(layout.PositionAt(0, 500), 7u);  // stays on the wrapped line
  EXPECT_EQ(layout.PositionAt(1, -5), 8u);
}

}  // namespace
