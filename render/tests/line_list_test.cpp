// A block gives back the room its line list grew beyond its lines once it
// has placed everything; the lines stay as they were and the list can grow
// again at the next layout.
#include <gtest/gtest.h>

#include "render/line_box.h"

namespace {

// `count` lines 10 pixels high, one below the other, each holding its index
// as its used width.
void AddLines(LineList& lines, FloatContext& floats, int count) {
  for (int i = 0; i < count; ++i) {
    LineBox& line = lines.NewLine(floats, 0);
    line.Add(lines.Count() - 1, 10);
  }
}

void ExpectLines(const LineList& lines, int count) {
  ASSERT_EQ(lines.Count(), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(lines.At(i)->GetUsedWidth(), i);
    EXPECT_EQ(lines.At(i)->top, i * 10);
    EXPECT_EQ(lines.At(i)->bottom, i * 10 + 10);
  }
}

TEST(LineList, ShrinkingKeepsEveryLineAndTheListGrowsAgain) {
  for (int count : {0, 1, 2, 4, 5, 9, 100}) {
    FloatContext floats;
    floats.Reset(240, 320);
    LineList lines;
    AddLines(lines, floats, count);
    lines.ShrinkToFit();
    ExpectLines(lines, count);
    EXPECT_EQ(lines.CurrentIndex(), count - 1);
    AddLines(lines, floats, 3);
    ExpectLines(lines, count + 3);
    lines.ShrinkToFit();
    ExpectLines(lines, count + 3);

    // A list cleared for the next layout and filled with fewer lines.
    lines.Clear();
    floats.Reset(240, 320);
    AddLines(lines, floats, 1);
    lines.ShrinkToFit();
    ExpectLines(lines, 1);
  }
}

}  // namespace
