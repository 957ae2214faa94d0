// The memory of a page's parse tree, nodes and boxes goes back to the
// system when the page goes, and rebuilding the boxes again and again
// holds no more of it than one build; at the process's end the trees are
// kept whole instead.
#include <gtest/gtest.h>

#include <string>

#include "base/memory/tree_memory.h"
#include "render/tests/render_fixture.h"

namespace {

// Four thousand sections, then `end`.
std::string ManySections(const std::string& end = "") {
  std::string body;
  for (int i = 0; i < 4000; ++i) {
    body += "<div class=\"item\"><h3>Section " + std::to_string(i) + "</h3><p>Some <b>bold</b> and <a href=\"/x\">a link</a>.</p></div>";
  }
  return "<html><body>" + body + end + "</body></html>";
}

TEST(TreeMemory, APageGivesItsMemoryBackAndRebuildsDoNotAddUp) {
  const std::size_t before = tree_memory::BlocksHeld();
  {
    RenderedPage page(ManySections());
    const std::size_t built = tree_memory::BlocksHeld();
    if (built == before) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
    EXPECT_GE(built, before + 3);
    for (int i = 0; i < 20; ++i) page.Show(i % 2 == 0);
    EXPECT_LE(tree_memory::BlocksHeld(), built + 2);
  }
  // The block the thread still fills may stay.
  EXPECT_LE(tree_memory::BlocksHeld(), before + 1);
}

// The trees' blocks stay held when the view and the document go.
TEST(TreeMemory, TreesKeptUntilExitAreNotTakenApartWhenThePageGoes) {
  const std::size_t before = tree_memory::BlocksHeld();
  std::size_t built = 0;
  {
    RenderedPage page(ManySections("<p><a id=\"last\" href=\"/y\">last</a></p>"));
    built = tree_memory::BlocksHeld();
    ASSERT_NE(page.Find("last"), nullptr);
    page.view->ScrollIntoView(page.Find("last"), true);
    page.Show();
    page.document.KeepTreesUntilExit();
    EXPECT_EQ(page.Root(), nullptr);
  }
  if (built == before) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
  EXPECT_GE(tree_memory::BlocksHeld(), built - 1);
}

}  // namespace
