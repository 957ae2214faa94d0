// Line layout of edit text: word wrap, hard breaks and caret x, with every
// character 10 pixels wide; a change laid out again lays out as the whole
// text would, measuring only the lines it touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/edit/edit_layout.h"

using platform::EditChange;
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

// Widths as the platform measures them: a surrogate pair is one glyph
// (its first half adds nothing), a lone half is a glyph of its own.
void Varied(std::u16string_view text, std::vector<int>& ends) {
  auto high = [](char16_t c) { return c >= 0xD800 && c < 0xDC00; };
  auto low = [](char16_t c) { return c >= 0xDC00 && c < 0xE000; };
  ends.resize(text.size());
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pairStart = high(c) && i + 1 < text.size() && low(text[i + 1]);
    const bool pairEnd = low(c) && i > 0 && high(text[i - 1]);
    if (pairEnd) {
      width += 12;
    } else if (!pairStart) {
      width += c == u'i' ? 4 : c == u' ' ? 5 : 10;
    }
    ends[i] = width;
  }
}

// Every line and the x of every position.
std::string Dump(const EditLayout& layout, std::size_t length) {
  std::string dump;
  for (std::size_t i = 0; i < layout.LineCount(); ++i) {
    const auto& line = layout.Line(i);
    dump += std::to_string(line.start) + "-" + std::to_string(line.end) + ">" + std::to_string(line.next) + ":" +
            std::to_string(line.width) + " ";
  }
  dump += "|";
  for (std::size_t p = 0; p <= length; ++p) dump += " " + std::to_string(layout.XOf(p));
  return dump + " | " + std::to_string(layout.Widest());
}

const std::u16string kHigh(1, char16_t(0xD83D));
const std::u16string kLow(1, char16_t(0xDE00));

struct ChangeCase {
  const char* name;
  std::u16string before;
  std::size_t start;
  std::size_t removed;
  std::u16string inserted;
  bool multiLine;
  int width;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class Update : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Update, LaysOutAsTheWholeTextWould) {
  const ChangeCase& c = GetParam();
  std::u16string after = c.before;
  after.replace(c.start, c.removed, c.inserted);
  EditLayout updated;
  updated.Build(c.before, c.multiLine, c.width, Varied);
  updated.Update(after, EditChange{c.start, c.removed, c.inserted.size()}, c.multiLine, c.width, Varied);
  EditLayout whole;
  whole.Build(after, c.multiLine, c.width, Varied);
  EXPECT_EQ(Dump(updated, after.size()), Dump(whole, after.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Update,
    ::testing::Values(ChangeCase{"OneLineInserted", u"abcdef", 3, 0, u"xiz", false, 0},
                      ChangeCase{"OneLineDeleted", u"abcdef", 1, 2, u"", false, 0},
                      ChangeCase{"OneLineReplaced", u"ab ii cd", 2, 4, u"wide", false, 50},
                      ChangeCase{"OneLineEmptied", u"abc", 0, 3, u"", false, 0},
                      ChangeCase{"OneLineLowHalfMakesAPair", u"a" + kHigh, 2, 0, kLow + u"b", false, 0},
                      ChangeCase{"OneLineHighHalfMakesAPair", u"a" + kLow + u"c", 1, 0, kHigh, false, 0},
                      ChangeCase{"OneLineKeepsItsBreaks", u"a\r\nb", 1, 2, u"\n", false, 0},
                      ChangeCase{"WrapPushesAWordOn", u"one two three four five", 0, 0, u"xx ", true, 80},
                      ChangeCase{"WrapPullsAWordBack", u"aaaa bbbb cccc", 6, 3, u"", true, 60},
                      ChangeCase{"WrapChangeLate", u"one two three four five six seven eight", 30, 1, u"iiii", true,
                                 70},
                      ChangeCase{"WrapCutWordGrows", u"abcdefghijklmnop qr", 3, 0, u"XYZ", true, 50},
                      // The lone half on the line before pairs with what came and fits
                      // back onto the line before that.
                      ChangeCase{"WrapPairJoinedAcrossLines", u"i" + kHigh + u"b", 2, 1, kLow, true, 11},
                      ChangeCase{"BreakInserted", u"ab cd", 2, 0, u"\r\n", true, 100},
                      ChangeCase{"BreakRemoved", u"ab\r\ncd", 2, 2, u"", true, 100},
                      ChangeCase{"BreaksJoin", u"a\rx\nb", 2, 1, u"", true, 0},
                      ChangeCase{"UnwrappedSecondLine", u"ab\r\ncdef\r\ngh", 5, 0, u"zz", true, 0},
                      ChangeCase{"UnwrappedLineShrinks", u"abcdefgh\r\nab", 2, 5, u"", true, 0},
                      ChangeCase{"UnwrappedLastLine", u"ab\ncd", 5, 0, u"efg", true, 0},
                      ChangeCase{"FromNothing", u"", 0, 0, u"hello world again", true, 60},
                      ChangeCase{"Replaced", u"abc def\r\nghi", 0, 12, u"xyz", true, 60},
                      ChangeCase{"AfterTrailingBreak", u"a\r\n", 3, 0, u"b", true, 100},
                      ChangeCase{"AllDeleted", u"ab cd\r\nef", 0, 9, u"", true, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditLayoutUpdate, MeasuresOnlyWhatTheChangeTouched) {
  std::size_t measured = 0;
  auto counting = [&](std::u16string_view text, std::vector<int>& ends) {
    measured += text.size();
    TenEach(text, ends);
  };
  std::u16string words;
  while (words.size() < 200000) words += u"lorem ipsum dolor sit amet ";
  const std::u16string run(200000, u'a');
  for (const bool multiLine : {false, true}) {
    std::u16string text = multiLine ? words : run;
    EditLayout layout;
    layout.Build(text, multiLine, multiLine ? 200 : 0, counting);
    text.insert(100000, u"x");
    measured = 0;
    layout.Update(text, EditChange{100000, 0, 1}, multiLine, multiLine ? 200 : 0, counting);
    EXPECT_LT(measured, 1000u) << (multiLine ? "wrapped words" : "one line");
    EXPECT_EQ(layout.XOf(text.size()), multiLine ? layout.Line(layout.LineCount() - 1).width : 2000010);
  }
}

struct CombineCase {
  const char* name;
  EditChange first;
  EditChange second;
  EditChange both;
};

void PrintTo(const CombineCase& c, std::ostream* out) { *out << c.name; }

class Combine : public ::testing::TestWithParam<CombineCase> {};

TEST_P(Combine, CoversBothChanges) {
  const CombineCase& c = GetParam();
  const EditChange both = platform::Combine(c.first, c.second);
  EXPECT_EQ(std::vector<std::size_t>({both.start, both.removed, both.inserted}),
            std::vector<std::size_t>({c.both.start, c.both.removed, c.both.inserted}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Combine,
                         ::testing::Values(CombineCase{"Typing", {5, 0, 1}, {6, 0, 1}, {5, 0, 2}},
                                           CombineCase{"TypedThenDeleted", {5, 0, 1}, {5, 1, 0}, {5, 0, 0}},
                                           CombineCase{"Apart", {2, 1, 0}, {8, 0, 3}, {2, 7, 9}},
                                           CombineCase{"SecondBefore", {8, 2, 2}, {1, 1, 1}, {1, 9, 9}},
                                           CombineCase{"ThenReplacedWhole", {3, 0, 2}, {0, 12, 4}, {0, 10, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
