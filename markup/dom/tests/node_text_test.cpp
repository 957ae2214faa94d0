// A text node's shown text, kept in place up to 7 UTF-16 units and on the
// heap beyond: each length around the edge keeps its units, and text of the
// other kind given afterwards replaces it whole.
#include <gtest/gtest.h>

#include "markup/dom/node_text.h"

namespace {

TEST(NodeText, KeepsItsUnitsOnBothSidesOfTheInPlaceLimit) {
  for (std::size_t length : {0, 1, 6, 7, 8, 9, 100}) {
    WideString units;
    for (std::size_t i = 0; i < length; ++i) units.push_back(static_cast<char16_t>(u'a' + i % 26));
    if (length > 2) units[1] = 0x20AC;
    NodeText text;
    text.Assign(units);
    EXPECT_EQ(text.View(), WideStringView(units)) << length;
    const WideString other(length > 7 ? 2 : 30, u'y');
    text.Assign(other);
    EXPECT_EQ(text.View(), WideStringView(other)) << length;
    text.Assign(units);
    EXPECT_EQ(text.View(), WideStringView(units)) << length;
  }
}

}  // namespace
