// Fixture pages laid out at 240 and 320 pixels, each box tree dump compared
// with the expected dump beside the page (data/boxes/NAME.WIDTH.txt). Set
// MARLIX_UPDATE_DUMPS=1 to write the dumps afresh, then read every change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "render/tests/render_fixture.h"

namespace {

struct DumpCase {
  const char* page;
  const char* shows;
};

const DumpCase kPages[] = {
    {"text_and_inline.html", "wrapping, glued words, text-indent, bordered spans over two lines, alignment"},
    {"lists.html", "bullets outside and inside, decimal from a start and a value, roman, letters, marker lines"},
    {"blocks_and_breaks.html", "margins, borders, breaks and empty lines, anonymous blocks, rules, forms, none"},
    {"pre.html", "preformatted lines and spaces, nowrap, a word wider than the view"},
    {"table.wml", "a WML table: column widths, a spanning cell, an empty cell, rows of equal height"},
};

class BoxDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(BoxDump, MatchesTheExpectedDumpAtBothWidths) {
  const std::string page = GetParam().page;
  const std::string markup = ReadTestData("boxes/" + page);
  ASSERT_FALSE(markup.empty()) << page;
  const std::string stem = page.substr(0, page.find('.'));
  for (int width : {240, 320}) {
    PageOptions options;
    options.width = width;
    RenderedPage rendered(markup, options);
    const std::string dump = rendered.Dump();
    const std::string expectedName = "boxes/" + stem + "." + std::to_string(width) + ".txt";
    if (std::getenv("MARLIX_UPDATE_DUMPS") != nullptr) {
      std::ofstream(std::string(MARLIX_SOURCE_DIR) + "/render/tests/data/" + expectedName, std::ios::binary) << dump;
      continue;
    }
    EXPECT_EQ(dump, ReadTestData(expectedName)) << page << " at " << width << ": " << GetParam().shows;
  }
}

// A relayout reuses what the boxes kept from the layout before (fragment
// storage, line lists): going to the other width and back must give the
// dumps of pages laid out afresh at those widths.
TEST_P(BoxDump, RelayoutAtAnotherWidthMatchesAFreshLayout) {
  const std::string markup = ReadTestData("boxes/" + std::string(GetParam().page));
  ASSERT_FALSE(markup.empty());
  PageOptions narrow;
  PageOptions wide;
  wide.width = 320;
  RenderedPage fresh(markup, wide);
  RenderedPage page(markup, narrow);
  const std::string narrowDump = page.Dump();
  ASSERT_NE(narrowDump, fresh.Dump());
  page.view->SetViewSize(fresh.view->GetViewWidth(), 320);
  EXPECT_EQ(page.Dump(), fresh.Dump()) << GetParam().shows;
  page.view->SetViewSize(RenderedPage(markup, narrow).view->GetViewWidth(), 320);
  EXPECT_EQ(page.Dump(), narrowDump) << GetParam().shows;
}

INSTANTIATE_TEST_SUITE_P(Pages, BoxDump, ::testing::ValuesIn(kPages), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.page; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

}  // namespace
