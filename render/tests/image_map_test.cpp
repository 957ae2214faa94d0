// Image maps: a table of shape, coords and point against the hit test
// (edges, a radius exactly, the closing edge of a polygon, the default
// area listed first, a maps that uses whichever of a or area comes first,
// upper-case shapes, blanks and percent signs, letters, coordinates at the
// 32-bit limits); focus through the keys with the 0x8068 request in 32-bit
// halves; the outline in the left border's colour and style; activation;
// and a map of a links rebuilt and torn down.
#include <gtest/gtest.h>

#include <fstream>

#include "markup/dom/anchor_node.h"
#include "markup/dom/focus_manager.h"
#include "platform/ui/windows.h"
#include "render/image_box.h"
#include "render/image/tests/tool_pictures.h"
#include "render/show_rect_message.h"
#include "render/tests/render_fixture.h"
#include "testing/temp_device.h"

namespace {

// A page in a folder with a 100x100 white picture at its top-left corner
// (after `before`), mapped by `map`.
class MapPage {
 public:
  MapPage(const std::string& map, const std::string& before = "", const std::string& style = "") {
    static const Bytes picture =
        RunPictureTool({"convert", "-size", "100x100", "xc:#ffffff", "png:p.png"}, "p.png");
    m_device.WriteHost("/pics/p.png", std::string(picture.begin(), picture.end()));
    PageOptions options;
    options.url = "file:///pics/page.html";
    page = std::make_unique<RenderedPage>(
        "<html><head><style>body{margin:0;padding:0} p{margin:0}" + style + "</style></head><body>" + before +
            "<p><img id=i src=p.png usemap=\"#m\"></p><map name=m>" + map + "</map></body></html>",
        options);
  }
  ~MapPage() { page.reset(); }
  ImageMap& Map() { return static_cast<ImageBox*>(page->BoxOf("i"))->GetImageMap(); }

  std::unique_ptr<RenderedPage> page;

 private:
  TempDevice m_device;
};

struct HitCase {
  const char* map;
  int x, y;
  const char* expected;  // the id of the area hit, "" for none
};

TEST(ImageMaps, HitTests) {
  const HitCase cases[] = {
      {"<area id=r shape=rect coords=10,20,30,40 href=a>", 10, 20, "r"},
      {"<area id=r shape=rect coords=10,20,30,40 href=a>", 29, 39, "r"},
      {"<area id=r shape=rect coords=10,20,30,40 href=a>", 30, 20, ""},
      {"<area id=r shape=rect coords=10,20,30,40 href=a>", 10, 40, ""},
      {"<area id=r shape=rect coords=30,20,10,40 href=a>", 15, 25, ""},
      {"<area id=r shape=RECT coords=\"10%, 20, 30 ,40\" href=a>", 12, 22, "r"},
      {"<area id=r shape=rect coords=\"ten,twenty,thirty,forty\" href=a>", 12, 22, ""},
      {"<area id=r coords=10,20,30,40 href=a>", 12, 22, ""},
      {"<area id=r shape=rect coords=10,20,30 href=a>", 12, 22, ""},
      {"<area id=c shape=circle coords=50,50,10 href=a>", 50, 40, ""},
      {"<area id=c shape=circle coords=50,50,10 href=a>", 50, 41, "c"},
      {"<area id=c shape=circle coords=50,50,10 href=a>", 59, 50, "c"},
      {"<area id=c shape=Circle coords=50,50,10,99 href=a>", 60, 50, ""},
      {"<area id=t shape=poly coords=0,0,40,0,0,40 href=a>", 5, 5, "t"},
      {"<area id=t shape=poly coords=0,0,40,0,0,40 href=a>", 30, 30, ""},
      // The closing edge from the last point back to the first.
      {"<area id=t shape=poly coords=10,10,50,10,50,50 href=a>", 45, 20, "t"},
      {"<area id=t shape=poly coords=10,10,50,10,50,50 href=a>", 15, 40, ""},
      {"<area id=t shape=poly coords=10,10,50,10 href=a>", 30, 10, ""},
      {"<area id=d shape=default href=a><area id=r shape=rect coords=0,0,50,50 href=b>", 5, 5, "d"},
      {"<area id=r shape=rect coords=0,0,50,50 href=b><area id=d shape=default href=a>", 5, 5, "r"},
      {"<area id=r shape=rect coords=0,0,50,50 href=b><area id=d shape=default href=a>", 99, 99, "d"},
      // Whichever kind comes first makes the areas.
      {"<div><a id=l shape=rect coords=0,0,50,50 href=x>x</a></div><area id=r shape=rect coords=0,0,99,99 href=b>", 70,
       70, ""},
      {"<area id=r shape=rect coords=0,0,50,50 href=b><div><a id=l shape=rect coords=0,0,99,99 href=x>x</a></div>", 70,
       70, ""},
      {"<div><a id=l shape=rect coords=0,0,50,50 href=x>x</a></div>", 20, 20, "l"},
      {"<map name=inner><area id=n shape=default href=a></map><area id=r shape=rect coords=0,0,9,9>", 20, 20, ""},
      // At the 32-bit limits: no overflow, and the limits themselves are refused.
      {"<area id=r shape=rect coords=0,0,2147483646,2147483646 href=a>", 99, 99, "r"},
      {"<area id=r shape=rect coords=0,0,2147483647,2147483647 href=a>", 99, 99, ""},
      {"<area id=c shape=circle coords=0,0,2147483646 href=a>", 99, 99, "c"},
      {"<area id=c shape=circle coords=-2147483646,-2147483646,2147483646 href=a>", 99, 99, ""},
      {"<area id=t shape=poly coords=0,0,2147483646,0,0,2147483646 href=a>", 99, 99, "t"},
  };
  for (const HitCase& c : cases) {
    MapPage page(c.map);
    ImageMapArea* area = page.Map().AreaAt(POINT{c.x, c.y});
    std::string hit = area != nullptr ? platform::ToUtf8(area->GetNode().GetId()) : "";
    EXPECT_EQ(hit, c.expected) << c.map << " at " << c.x << "," << c.y;
    // The view reports the area's node for the point.
    if (area != nullptr) {
      EXPECT_EQ(page.page->view->NodeAtPoint(POINT{c.x, c.y}), &area->GetNode());
    }
  }
}

TEST(ImageMaps, AreasWithLinksTakeTheFocusAndAskToBeShownInThirtyTwoBitHalves) {
  MapPage page("<area id=n shape=rect coords=0,0,10,10><area id=r shape=rect coords=10,20,60,50 href=a>",
               "<div style=\"height:70000px\"></div>", "img{vertical-align:top}");
  FocusManager& focus = *page.page->document.GetFocusManager();
  auto* plain = static_cast<AnchorNode*>(page.page->Find("n"));
  auto* linked = static_cast<AnchorNode*>(page.page->Find("r"));
  EXPECT_EQ(focus.Find(plain), nullptr);
  ASSERT_NE(focus.Find(linked), nullptr);
  HWND host = page.page->view->GetHostWindow();
  MSG msg;
  while (PeekMessageW(&msg, host, kMessageShowRect, kMessageShowRect, PM_REMOVE)) {
  }
  page.page->view->SetFocusItem(linked);
  ASSERT_TRUE(PeekMessageW(&msg, host, kMessageShowRect, kMessageShowRect, PM_REMOVE));
  const RECT shown = UnpackShowRect(msg.wParam, msg.lParam);
  EXPECT_EQ(shown.left, 10);
  EXPECT_EQ(shown.top, 70020);
  EXPECT_EQ(shown.right, 60);
  EXPECT_EQ(shown.bottom, 70050);
  EXPECT_EQ(page.Map().GetFocused(), focus.Find(linked));
  EXPECT_EQ(page.page->view->ExecuteOnFocused(FocusCommand::kActivate), 1);
  ASSERT_EQ(page.page->controller.activated.size(), 1u);
  EXPECT_EQ(page.page->controller.activated[0], linked);
}

TEST(ImageMaps, TheFocusedAreaIsOutlinedInItsLeftBorderColourAndStyle) {
  for (const char* border : {"solid", "dashed"}) {
    MapPage page("<area id=r shape=rect coords=10,10,90,90 href=a>", "",
                 std::string("area{border-left:1px ") + border + " #00ff00}");
    page.page->view->SetFocusItem(static_cast<AnchorNode*>(page.page->Find("r")));
    page.page->view->InvalidateAll();
    const std::vector<std::uint32_t> pixels = page.page->Pixels();
    int green = 0;
    for (int x = 10; x < 90; ++x) green += pixels[10 * 240 + x] == 0x00FF00u;
    if (std::string(border) == "solid") {
      EXPECT_EQ(green, 80);
    } else {
      EXPECT_GT(green, 20);
      EXPECT_LT(green, 70);
    }
    EXPECT_EQ(pixels[50 * 240 + 50], 0xFFFFFFu);
  }
}

TEST(ImageMaps, AMapOfLinksSurvivesRebuildsAndTeardown) {
  MapPage page(
      "<div><a id=a shape=rect coords=0,0,50,50 href=x>x</a><a id=b shape=circle coords=70,70,20 href=y>y</a></div>");
  FocusManager& focus = *page.page->document.GetFocusManager();
  auto* first = static_cast<AnchorNode*>(page.page->Find("a"));
  page.page->view->SetFocusItem(first);
  page.page->Show(false);
  page.page->Show(true);
  page.page->view->SetFocusItem(first);
  ASSERT_NE(focus.Find(first), nullptr);
  ASSERT_NE(page.Map().AreaAt(POINT{70, 70}), nullptr);
  EXPECT_EQ(page.Map().AreaAt(POINT{70, 70})->GetNode().GetId(), u"b");
  EXPECT_EQ(page.Map().GetFocused(), focus.Find(first));
  page.page->Find("i")->SetBox(nullptr);
  EXPECT_EQ(focus.Find(first), nullptr);
  // The page's nodes go while the view stays: the map's nodes, after the
  // picture in the page, go before the picture's box.
  page.page->Show(false);
  ASSERT_NE(focus.Find(first), nullptr);
  page.page->document.Clear();
}

}  // namespace
