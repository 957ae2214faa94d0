// The memory of a page's parse tree, nodes and boxes goes back to the
// system when the page goes, and rebuilding the boxes again and again
// holds no more of it than one build.
#include <gtest/gtest.h>

#include <string>

#include "base/memory/tree_memory.h"
#include "render/tests/render_fixture.h"

namespace {

TEST(TreeMemory, APageGivesItsMemoryBackAndRebuildsDoNotAddUp) {
  std::string body;
  for (int i = 0; i < 4000; ++i) {
    body += "<div class=\"item\"><h3>Section " + std::to_string(i) + "</h3><p>Some <b>bold</b> and <a href=\"/x\">a link</a>.</p></div>";
  }
  const std::size_t before = tree_memory::BlocksHeld();
  {
    RenderedPage page("<html><body>" + body + "</body></html>");
    const std::size_t built = tree_memory::BlocksHeld();
    if (built == before) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
    EXPECT_GE(built, before + 3);
    for (int i = 0; i < 20; ++i) page.Show(i % 2 == 0);
    EXPECT_LE(tree_memory::BlocksHeld(), built + 2);
  }
  // The block the thread still fills may stay.
  EXPECT_LE(tree_memory::BlocksHeld(), before + 1);
}

}  // namespace
