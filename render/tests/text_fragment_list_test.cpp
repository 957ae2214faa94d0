// A text box splits its text again at every layout, and the count of
// fragments changes with the text and its white-space mode: the list moves
// between its place and the heap without keeping anything from before.
#include <gtest/gtest.h>

#include "render/text_fragment_list.h"

namespace {

TEST(TextFragmentList, EachAssignGivesExactlyThatManyFreshFragments) {
  TextFragmentList list;
  EXPECT_TRUE(list.Empty());
  for (std::size_t count : {3u, 3u, 1u, 1u, 5u, 0u, 2u, 1u, 0u, 4u}) {
    list.Assign(count);
    ASSERT_EQ(list.Size(), count);
    std::size_t seen = 0;
    for (TextFragment& fragment : list) {
      EXPECT_EQ(fragment.start, 0);
      EXPECT_EQ(fragment.length, 0);
      EXPECT_EQ(fragment.width, 0);
      EXPECT_EQ(fragment.line, -1);
      fragment = TextFragment{7, 8, 9, 10};
      ++seen;
    }
    EXPECT_EQ(seen, count);
    if (count > 0) {
      EXPECT_EQ(&list.Back(), &list.Front() + (count - 1));
    }
  }
}

}  // namespace
