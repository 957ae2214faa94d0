// A text node's shown text, kept in place up to 7 UTF-16 units and on the
// heap beyond: each length around the edge keeps its units, and text of the
// other kind given afterwards replaces it whole. The zero-terminated bytes
// of a parse-tree text run are tried through the element (element_test).
#include <gtest/gtest.h>

#include <string>

#include "base/text/small_text.h"

namespace {

TEST(SmallText, KeepsItsUnitsOnBothSidesOfTheInPlaceLimit) {
  for (std::size_t length : {0, 1, 6, 7, 8, 9, 100}) {
    std::u16string units;
    for (std::size_t i = 0; i < length; ++i) units.push_back(static_cast<char16_t>(u'a' + i % 26));
    if (length > 2) units[1] = 0x20AC;
    SmallText<char16_t, 8, false> text;
    text.Assign(units);
    EXPECT_EQ(text.View(), std::u16string_view(units)) << length;
    const std::u16string other(length > 7 ? 2 : 30, u'y');
    text.Assign(other);
    EXPECT_EQ(text.View(), std::u16string_view(other)) << length;
    text.Assign(units);
    EXPECT_EQ(text.View(), std::u16string_view(units)) << length;
  }
}

}  // namespace
