// List markers: the roman numerals checked against python3-roman for every
// number they are made for, and the fallbacks for numbers they cannot show.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "render/list_item_box.h"
#include "render/list_marker.h"
#include "render/tests/render_fixture.h"

namespace {

std::string Narrow(WideStringView text) { return platform::ToUtf8(text); }

// Every numeral from 1 to 3999, one per line, in capitals.
std::string PythonRomans() {
  // The \n in the command is a real line break inside the quoted argument: Python takes no for
  // statement after a semicolon on the import's line.
  const char* command =
      "/usr/bin/python3 -c \"import roman\nfor n in range(1, 4000): print(roman.toRoman(n))\"";
  // pclose is the deleter, so the pipe is closed on each way out of the function; unique_ptr
  // leaves a null pointer alone.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
  std::string out;
  // A failed popen gives an empty text. So does a missing interpreter or module, since the shell
  // still starts but nothing reaches its standard output; the caller tells both by the emptiness.
  if (!pipe) return out;
  char buffer[4096];
  // fread may return less than a full buffer and writes no terminator, so exactly n bytes are
  // appended; 0 ends the loop.
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

TEST(ListMarker, RomanNumeralsAgreeWithPythonRoman) {
  const std::string expected = PythonRomans();
  ASSERT_FALSE(expected.empty()) << "python3-roman is needed for this test";
  std::string ours;
  // Each numeral ends in a line break as Python's print ends it, so the two texts can be compared
  // whole. They agree only while kMaxRoman is 3999, the last number the command prints.
  for (int n = 1; n <= kMaxRoman; ++n) ours += Narrow(ToRoman(n, true)) + "\n";
  EXPECT_EQ(ours, expected);
}

TEST(ListMarker, TextByTypeAndNumber) {
  struct Case {
    int type;
    std::int32_t number;
    const char* text;
  };
  // Letters wrap after 26: 27 gives (27 - 1) % 26 = 0, the first letter again, and 28 the second.
  // Numbers below 1 fall back to decimal in the letter and roman types alike. Only the decimal
  // form ends in a period.
  const Case cases[] = {
      {ListStyle::kLowerRoman, 1, "i"},      {ListStyle::kLowerRoman, 4, "iv"},
      {ListStyle::kLowerRoman, 9, "ix"},     {ListStyle::kLowerRoman, 14, "xiv"},
      {ListStyle::kLowerRoman, 40, "xl"},    {ListStyle::kLowerRoman, 1994, "mcmxciv"},
      {ListStyle::kUpperRoman, 3999, "MMMCMXCIX"},
      // A huge number is no roman numeral: two million letters otherwise.
      {ListStyle::kLowerRoman, 2000000000, "2000000000."},
      {ListStyle::kLowerRoman, 0, "0."},     {ListStyle::kUpperRoman, -3, "-3."},
      {ListStyle::kLowerAlpha, 1, "a"},      {ListStyle::kLowerAlpha, 26, "z"},
      {ListStyle::kLowerAlpha, 27, "a"},     {ListStyle::kUpperAlpha, 28, "B"},
      {ListStyle::kLowerAlpha, 0, "0."},     {ListStyle::kUpperAlpha, -25, "-25."},
      {ListStyle::kDecimal, 12, "12."},      {ListStyle::kDecimal, -1, "-1."},
  };
  for (const Case& c : cases) {
    WideString text;
    ASSERT_TRUE(MarkerText(c.type, c.number, text));
    EXPECT_EQ(Narrow(text), c.text) << c.type << " " << c.number;
  }
  // Types without text must answer false and leave the caller's string alone, which is why it
  // starts out as "x" and not empty.
  WideString untouched = u"x";
  for (int type : {ListStyle::kDisc, ListStyle::kCircle, ListStyle::kSquare, ListStyle::kNone}) {
    EXPECT_FALSE(MarkerText(type, 3, untouched));
    EXPECT_EQ(Narrow(untouched), "x");
  }
}

TEST(ListMarker, ADecimalItemInsideIndentsByItsMarkerAndSix) {
  RenderedPage page(
      "<html><head><style>body{padding:0} ol{margin:0;list-style-position:inside}</style></head>"
      "<body><ol><li id=i value=\"12\">x</li></ol></body></html>");
  auto* item = dynamic_cast<ListItemBox*>(page.BoxOf("i"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Narrow(item->GetMarkerText()), "12.");
  // "12." is three characters of the test face at 7 pixels each.
  EXPECT_EQ(item->GetMarkerWidth(), 21);
  // The text starts after the marker's 21 pixels and 6 more.
  EXPECT_EQ(item->GetMarkerLine()->left, 27) << page.Dump();
}

// Takes the fallback through a whole page: the value comes from the markup and the type from the
// style sheet, instead of being handed to MarkerText directly.
TEST(ListMarker, AHugeItemValueStaysDecimal) {
  RenderedPage page(
      "<html><head><style>ol{list-style-type:lower-roman}</style></head>"
      "<body><ol><li id=i value=\"2000000000\">x</li></ol></body></html>");
  auto* item = dynamic_cast<ListItemBox*>(page.BoxOf("i"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Narrow(item->GetMarkerText()), "2000000000.");
}

TEST(ListMarker, TheMarkerLineIsTheFirstLineWithText) {
  RenderedPage page("<html><body><ul><li id=i><div><p id=p>text</p></div></li></ul></body></html>");
  auto* item = dynamic_cast<ListItemBox*>(page.BoxOf("i"));
  ASSERT_NE(item, nullptr);
  const LineBox* line = item->GetMarkerLine();
  ASSERT_NE(line, nullptr);
  // The line is found two blocks down, inside the div's paragraph, so its top is compared with the
  // paragraph's and not the item's.
  EXPECT_EQ(line->top, page.BoxOf("p")->GetRect().top);
  EXPECT_FALSE(line->HoldsBlock());
}

}  // namespace
