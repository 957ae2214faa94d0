// Background pictures of style sheets: position (a single percentage
// centres vertically, percentages clamp), repeat, repeat-x, repeat-y and
// no-repeat on small boxes, pictures larger than their box, and animated
// GIFs that stay on their first frame.
#include <gtest/gtest.h>

#include "markup/document/document_resource.h"
#include "render/image/image_timer_map.h"
#include "render/image/tests/tool_pictures.h"
#include "render/tests/render_fixture.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A 40x30 box at (0, 0) with a 10x10 red background picture.
class BackgroundPage {
 public:
  explicit BackgroundPage(const std::string& background, const Bytes& picture = RedSquare())
      : page("<html><head><style>body{margin:0;padding:0} div{width:40px;height:30px;background-image:url(bg.png);" +
             background + "}</style></head><body><div></div></body></html>") {
    DocumentResource* entry = page.document.GetResources().Find("http://example.test/bg.png");
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return;
    entry->m_body = picture;
    entry->DecodeImage(page.view.get());
    page.view->InvalidateAll();
    pixels = page.Pixels();
  }
  static const Bytes& RedSquare() {
    static const Bytes square = RunPictureTool({"convert", "-size", "10x10", "xc:#ff0000", "png:bg.png"}, "bg.png");
    return square;
  }
  // '#' red, '.' anything else, for the points in the row.
  std::string Row(int y, std::initializer_list<int> xs) const {
    std::string row;
    for (int x : xs) row += pixels[std::size_t(y) * 240 + std::size_t(x)] == kRed ? '#' : '.';
    return row;
  }
  RenderedPage page;
  std::vector<std::uint32_t> pixels;
};

struct PlacementCase {
  const char* style;
  int y;
  const char* expected;  // at x = 0, 9, 10, 15, 24, 25, 34, 39, 40, 45
};

TEST(BackgroundImages, PlacedAndTiledInTheirBox) {
  const PlacementCase cases[] = {
      // Repeat: the grid starts at the box's corner.
      {"", 0, "########.."},
      // A single percentage centres vertically: rows 10 to 19.
      {"background-repeat:no-repeat;background-position:0%", 9, ".........."},
      {"background-repeat:no-repeat;background-position:0%", 10, "##........"},
      // Clamped percentages keep the picture inside: right edge, bottom edge.
      {"background-repeat:no-repeat;background-position:150% -20%", 0, "......##.."},
      {"background-repeat:no-repeat;background-position:150% -20%", 10, ".........."},
      // repeat-x: one row from y, across the box.
      {"background-repeat:repeat-x;background-position:0 5px", 5, "########.."},
      {"background-repeat:repeat-x;background-position:0 5px", 15, ".........."},
      // repeat-y: one column from x, down the box.
      {"background-repeat:repeat-y;background-position:25px 0", 29, ".....##..."},
      // A negative offset: the first tile is cut, the grid still holds.
      {"background-position:-5px 0", 0, "########.."},
  };
  for (const PlacementCase& c : cases) {
    BackgroundPage page(c.style);
    EXPECT_EQ(page.Row(c.y, {0, 9, 10, 15, 24, 25, 34, 39, 40, 45}), c.expected) << c.style << " row " << c.y;
  }
}

TEST(BackgroundImages, ALargerPictureIsClippedToTheBox) {
  const Bytes big = RunPictureTool({"convert", "-size", "100x100", "xc:#ff0000", "png:big.png"}, "big.png");
  BackgroundPage page("background-repeat:no-repeat", big);
  EXPECT_EQ(page.Row(0, {0, 39, 40, 41}), "##..");
  EXPECT_EQ(page.Row(29, {0}), "#");
  EXPECT_EQ(page.Row(30, {0}), ".");
  EXPECT_EQ(page.pixels[30 * 240], kWhite);
}

TEST(BackgroundImages, AnimatedGifsShowTheirFirstFrameAndStayStill) {
  const Bytes red = RunPictureTool({"convert", "-size", "10x10", "xc:#ff0000", "gif:r.gif"}, "r.gif");
  const Bytes blue = RunPictureTool({"convert", "-size", "10x10", "xc:#0000ff", "gif:b.gif"}, "b.gif");
  const Bytes anim = RunPictureTool({"gifsicle", "-d", "5", "r.gif", "b.gif", "-o", "a.gif"}, "a.gif",
                                    {{"r.gif", red}, {"b.gif", blue}});
  BackgroundPage page("", anim);
  EXPECT_EQ(page.Row(0, {0, 39}), "##");
  EXPECT_EQ(ImageTimerMap::Instance().Size(), 0u);
}

TEST(BackgroundImages, APictureWithoutAreaDrawsNothing) {
  BackgroundPage page("", ReadPictureData("zero_size.gif"));
  EXPECT_EQ(page.Row(0, {0, 5}), "..");
}

}  // namespace
