// Pages painted with the real system fonts, compared with committed PNG
// pictures within a small tolerance (font versions may move an edge).
// Set MARLIX_UPDATE_SNAPSHOTS=1 to write the pictures afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gdi/picture.h"
#include "render/tests/render_fixture.h"
#include "render/view_snapshot.h"

namespace {

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {16, 8, 0}) {
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  }
  return worst;
}

TEST(Snapshot, APageWithRealFontsLooksAsCommitted) {
  for (int width : {240, 320}) {
    PageOptions options;
    options.width = width;
    options.height = 320;
    options.userSheet = u"";
    RenderedPage page(ReadTestData("snapshots/page.html"), options);
    page.window->PaintNow();
    const std::string name = "page." + std::to_string(width) + ".png";
    const std::string path = std::string(MARLIX_SOURCE_DIR) + "/render/tests/data/snapshots/" + name;
    if (std::getenv("MARLIX_UPDATE_SNAPSHOTS") != nullptr) {
      std::string error;
      ASSERT_TRUE(WriteViewPng(*page.view, path, &error)) << error;
      continue;
    }
    const std::string png = ReadTestData("snapshots/" + name);
    platform::Picture expected;
    ASSERT_TRUE(SUCCEEDED(platform::DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(),
                                              expected)))
        << name;
    const ViewPixels actual = CaptureView(*page.view);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
      if (ChannelDistance(actual.pixels[i], expected.pixels[i]) > 40) ++differing;
    }
    // Under half a percent of the pixels may differ noticeably.
    EXPECT_LT(differing * 200, actual.pixels.size()) << name << ": " << differing << " pixels differ";
  }
}

}  // namespace
